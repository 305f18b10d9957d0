#include "desktop/wayland/PortalScreenshotGrabber.h"

#include "desktop/wayland/PortalRequest.h"
#include "desktop/wayland/PortalShotFile.h"
#include "desktop/wayland/PrimaryScreen.h"

#include <QDBusMessage>
#include <QImageReader>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

QString Failed(const QString& why) {
    return QStringLiteral("截取屏幕失败 (截屏门户): ") + why;
}

// Reads the portal's picture of the whole desktop in Format_RGB32; empty on
// success, else why not.
QString ReadPicture(const QString& path, QImage& target) {
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        return QStringLiteral("读不到门户返回的图片 %1: %2").arg(path, reader.errorString());
    picture.convertTo(QImage::Format_RGB32);
    target = std::move(picture);
    return {};
}

} // namespace

PortalScreenshotGrabber::PortalScreenshotGrabber(QDBusConnection bus,
                                                 std::chrono::milliseconds timeout,
                                                 std::chrono::milliseconds portalGivesUp,
                                                 QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_timeout(timeout), m_portalGivesUp(portalGivesUp) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PortalScreenshotGrabber::OnTimeout);
}

PortalScreenshotGrabber::~PortalScreenshotGrabber() {
    m_waiting.clear();
    // No one waits for its answer any more; the portal may take down what
    // it shows for it.
    if (m_current)
        m_current->Close();
}

QRect PortalScreenshotGrabber::PrimaryRect() {
    const QRect screen = PrimaryScreen::Pixels();
    if (!screen.isEmpty())
        return screen;
    return m_lastSize.isEmpty() ? QRect() : QRect(QPoint(0, 0), m_lastSize);
}

void PortalScreenshotGrabber::Grab(QImage& target, bool includePointer, Done done) {
    GrabScreens(target, ScreenChoice::Primary, includePointer, std::move(done));
}

QString PortalScreenshotGrabber::CannotTake(ScreenChoice screens) const {
    // Qt learns where the pointer is only over our own windows.
    if (screens != ScreenChoice::UnderPointer || !PrimaryScreen::Several())
        return {};
    return Failed(QStringLiteral("截屏门户不告诉程序鼠标在哪个屏幕上"));
}

void PortalScreenshotGrabber::GrabScreens(QImage& target, ScreenChoice screens,
                                          bool /*includePointer*/, Done done) {
    const bool userAsks = std::exchange(m_userAsks, false);
    if (const QString why = CannotTake(screens); !why.isEmpty()) {
        Result result;
        result.error = why;
        result.lasting = true;
        done(result);
        return;
    }
    Waiting waiting;
    waiting.target = &target;
    waiting.all = screens == ScreenChoice::All;
    waiting.done = std::move(done);
    if (m_current && m_sent.elapsed() >= m_portalGivesUp.count())
        GiveUpQuestion();
    if (m_questionDropped) {
        if (!userAsks) {
            Fail(std::move(waiting), m_awaiting);
            return;
        }
        // The user is there to answer a new question.
        m_questionDropped = false;
    }
    waiting.deadline = std::chrono::steady_clock::now() + m_timeout;
    // A request unanswered for longer than an answer normally takes waits
    // for the user (GNOME's question) or hangs; asking again would pose the
    // question again. Its answer serves everyone waiting.
    if (m_current && m_sent.elapsed() > AccuracyMs()) {
        for (Waiting& w : m_waiting)
            w.served = true;
        waiting.served = true;
    }
    m_waiting.push_back(std::move(waiting));
    if (!m_current)
        Send();
    ArmTimer();
}

void PortalScreenshotGrabber::ReleaseMemory(QImage& target) {
    // Every shot decodes into a new picture: nothing is kept between shots.
    target = QImage();
}

void PortalScreenshotGrabber::Send() {
    auto* request = new PortalRequest(m_bus, QStringLiteral("snapvane_shot"), this);
    m_current = request;
    m_sent.start();
    // Everyone waiting asked for the screen as it is now.
    for (Waiting& w : m_waiting)
        w.served = true;
    connect(request, &PortalRequest::Answered, this,
            [this, request](const PortalRequest::Answer& answer) { Answered(request, answer); });
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::kService, PortalRequest::kPath, kInterface, QStringLiteral("Screenshot"));
    call << QString() // no parent window
         << QVariantMap{{QStringLiteral("handle_token"), request->Token()},
                        {QStringLiteral("interactive"), false}};
    request->Send(call);
}

void PortalScreenshotGrabber::ArmTimer() {
    if (m_waiting.empty()) {
        m_timer.stop();
        return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_waiting.front().deadline - std::chrono::steady_clock::now());
    m_timer.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
}

void PortalScreenshotGrabber::OnTimeout() {
    if (m_current && m_sent.elapsed() >= m_portalGivesUp.count()) {
        GiveUpQuestion();
        ArmTimer();
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count();
    // Deadlines come in the order the grabs were asked for.
    while (!m_waiting.empty() && m_waiting.front().deadline <= std::chrono::steady_clock::now()) {
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        QString message = Failed(QStringLiteral("%1 秒内没有回应").arg(seconds));
        if (!m_hintGiven) {
            m_hintGiven = true;
            message += QStringLiteral(
                "。桌面可能正在询问是否允许本程序截屏 (GNOME: \"Allow Applications to Take "
                "Screenshots?\")，请选择允许 (Allow)，之后的截屏就不会再问。");
            m_awaiting = message;
        }
        // The request stays open: if the user answers the desktop's
        // question later, its picture serves whoever waits then, or is
        // removed.
        Fail(std::move(waiting), message);
    }
    ArmTimer();
}

void PortalScreenshotGrabber::GiveUpQuestion() {
    const auto seconds = (m_sent.elapsed() + 500) / 1000;
    m_current->Close();
    m_current->deleteLater();
    m_current = nullptr;
    QuestionDropped(
        Failed(QStringLiteral(
                   "%1 秒内没有回应。桌面可能在询问是否允许本程序截屏 (GNOME: \"Allow "
                   "Applications to Take Screenshots?\")，但没有得到回答，桌面已不再等待这次询问，"
                   "此后再回答它也无效。定时截屏不会再次询问；请先关闭屏幕上仍在的询问，再点击"
                   "“手动截屏”或按截屏热键，在新的询问中选择允许 (Allow)。")
                   .arg(seconds)));
}

void PortalScreenshotGrabber::QuestionDropped(const QString& message) {
    m_questionDropped = true;
    m_hintGiven = true;
    m_awaiting = message;
    std::deque<Waiting> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (Waiting& w : waiting)
        Fail(std::move(w), m_awaiting);
}

void PortalScreenshotGrabber::Answered(PortalRequest* request,
                                       const PortalRequest::Answer& answer) {
    request->deleteLater();
    if (request != m_current)
        return;
    m_current = nullptr;
    // A newer portal (GNOME 48's) does not stay silent once it stops waiting
    // for its question: it answers the request with a failure, while the
    // question may still be on the screen. A failure that came only that
    // late is that, or a refusal after long thought: either way the schedule
    // must not pose the question anew by itself.
    if (answer.error.isEmpty() && answer.response == 2 &&
        m_sent.elapsed() >= m_portalGivesUp.count()) {
        QuestionDropped(Failed(
            QStringLiteral(
                "门户在 %1 秒后才回答，且是失败。桌面可能询问过是否允许本程序截屏 (GNOME: "
                "\"Allow Applications to Take Screenshots?\")，但询问没有得到回答 (桌面已不再"
                "等待它，此后再回答它也无效) 或被拒绝。定时截屏不会再次询问；请先关闭屏幕上仍在的"
                "询问，再点击“手动截屏”或按截屏热键，在新的询问中选择允许 (Allow)。")
                .arg((m_sent.elapsed() + 500) / 1000)));
        ArmTimer();
        return;
    }
    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    const bool anyServed =
        std::any_of(m_waiting.begin(), m_waiting.end(), [](const Waiting& w) { return w.served; });
    if (!anyServed) {
        // Too late for every shot; only the file is cleaned up. The user has
        // answered: the question is no longer what stands in the way.
        if (answer.response == 0) {
            PortalShotFile(uri).Remove();
            m_awaiting.clear();
        }
        if (!m_waiting.empty())
            Send();
        ArmTimer();
        return;
    }

    QString error;
    QImage picture;
    if (!answer.error.isEmpty())
        error = Failed(answer.error);
    else if (answer.response == 1)
        error = Failed(QStringLiteral("截屏被取消"));
    else if (answer.response != 0)
        error = Failed(QStringLiteral("门户报告失败 (%1)").arg(answer.response));
    else {
        const PortalShotFile file(uri);
        if (file.Path().isEmpty())
            error = Failed(QStringLiteral("门户没有返回本地文件 (%1)").arg(uri.toString()));
        else {
            const QString readError = ReadPicture(file.Path(), picture);
            if (!readError.isEmpty())
                error = Failed(readError);
            else {
                m_lastSize = PrimaryScreen::PartOf(picture.size()).size();
                // A picture we could not remove stays where the portal put it:
                // never anything outside the portal's own folders.
                file.Remove();
            }
        }
    }
    FinishServed(error, std::move(picture));
}

void PortalScreenshotGrabber::FinishServed(const QString& error, QImage picture) {
    if (error.isEmpty())
        m_awaiting.clear();
    // Taken out first: a grab asked from inside `done` joins the queue anew.
    std::deque<Waiting> served;
    while (!m_waiting.empty() && m_waiting.front().served) {
        served.push_back(std::move(m_waiting.front()));
        m_waiting.pop_front();
    }
    for (std::size_t i = 0; i < served.size(); ++i) {
        Waiting& waiting = served[i];
        if (!error.isEmpty()) {
            Fail(std::move(waiting), error);
            continue;
        }
        // The last one takes the picture itself, so that drawing on it copies
        // nothing; the rest share it until they draw.
        QImage shot = i + 1 == served.size() ? std::move(picture) : picture;
        // The portal photographs every screen; the primary is its part.
        const QRect part = waiting.all ? shot.rect() : PrimaryScreen::PartOf(shot.size());
        if (part != shot.rect())
            shot = shot.copy(part);
        Result result;
        result.scale = waiting.all ? PrimaryScreen::DesktopScale(shot.size())
                                   : PrimaryScreen::Scale(shot.size());
        *waiting.target = std::move(shot);
        result.image = waiting.target;
        if (waiting.done)
            waiting.done(result);
    }
    if (!m_current && !m_waiting.empty() && !m_questionDropped)
        Send();
    ArmTimer();
}

void PortalScreenshotGrabber::Fail(Waiting waiting, const QString& error) {
    Result result;
    if (!m_awaiting.isEmpty()) {
        result.error = m_awaiting;
        result.lasting = true;
    } else {
        result.error = error;
    }
    if (waiting.done)
        waiting.done(result);
}
