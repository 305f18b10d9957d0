#include "desktop/wayland/PortalScreenshotGrabber.h"

#include "desktop/wayland/PortalRequest.h"
#include "desktop/wayland/PortalShotFile.h"
#include "desktop/wayland/PrimaryScreen.h"

#include <QDBusMessage>
#include <QImageReader>
#include <QUrl>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

QString Failed(const QString& why) {
    return QStringLiteral("截取屏幕失败 (截屏门户): ") + why;
}

// Reads the portal's picture into `target`, the primary screen's part of it
// in Format_RGB32; empty on success, else why not.
QString ReadPicture(const QString& path, QImage& target) {
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        return QStringLiteral("读不到门户返回的图片 %1: %2").arg(path, reader.errorString());
    const QRect part = PrimaryScreen::PartOf(picture.size());
    if (part != picture.rect())
        picture = picture.copy(part);
    picture.convertTo(QImage::Format_RGB32);
    target = std::move(picture);
    return {};
}

} // namespace

PortalScreenshotGrabber::PortalScreenshotGrabber(QDBusConnection bus,
                                                 std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_queue([this](const GrabQueue::Job&) { Send(); }) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeout);
    connect(&m_timer, &QTimer::timeout, this, &PortalScreenshotGrabber::OnTimeout);
}

PortalScreenshotGrabber::~PortalScreenshotGrabber() {
    m_queue.Clear();
}

QRect PortalScreenshotGrabber::PrimaryRect() {
    const QRect screen = PrimaryScreen::Pixels();
    if (!screen.isEmpty())
        return screen;
    return m_lastSize.isEmpty() ? QRect() : QRect(QPoint(0, 0), m_lastSize);
}

void PortalScreenshotGrabber::Grab(QImage& target, bool /*includePointer*/, Done done) {
    m_queue.Push(target, false, std::move(done));
}

void PortalScreenshotGrabber::ReleaseMemory(QImage& target) {
    // Every shot decodes into a new picture: nothing is kept between shots.
    target = QImage();
}

void PortalScreenshotGrabber::Send() {
    auto* request = new PortalRequest(m_bus, QStringLiteral("snapvane_shot"), this);
    m_current = request;
    connect(request, &PortalRequest::Answered, this,
            [this, request](const PortalRequest::Answer& answer) { Answered(request, answer); });
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::kService, PortalRequest::kPath, kInterface, QStringLiteral("Screenshot"));
    call << QString() // no parent window
         << QVariantMap{{QStringLiteral("handle_token"), request->Token()},
                        {QStringLiteral("interactive"), false}};
    m_timer.start();
    request->Send(call);
}

void PortalScreenshotGrabber::OnTimeout() {
    if (!m_current)
        return;
    // The request stays subscribed: if the user answers the desktop's
    // question later, the picture then written is removed.
    m_abandoned.insert(m_current);
    m_current = nullptr;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::milliseconds(m_timer.interval()));
    QString message = Failed(QStringLiteral("%1 秒内没有回应").arg(seconds.count()));
    if (!m_hintGiven) {
        m_hintGiven = true;
        message += QStringLiteral(
            "。桌面可能正在询问是否允许本程序截屏 (GNOME: \"Allow Applications to Take "
            "Screenshots?\")，请选择允许 (Allow)，之后的截屏就不会再问。");
        m_awaiting = message;
    }
    // The next shot goes out at once; while the question is open GNOME
    // refuses it straight away, so the schedule keeps its pace.
    Finish(message);
}

void PortalScreenshotGrabber::Answered(PortalRequest* request,
                                       const PortalRequest::Answer& answer) {
    request->deleteLater();
    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    if (m_abandoned.erase(request)) {
        // Too late for its shot; only the file is cleaned up. The user
        // has answered: the question is no longer what stands in the way.
        if (answer.response == 0) {
            PortalShotFile(uri).Remove();
            m_awaiting.clear();
        }
        return;
    }
    if (request != m_current)
        return;
    m_current = nullptr;
    m_timer.stop();

    QString error;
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
            const QString readError = ReadPicture(file.Path(), *m_queue.Front().target);
            if (!readError.isEmpty())
                error = Failed(readError);
            else {
                m_lastSize = m_queue.Front().target->size();
                // A picture we could not remove stays where the portal put it:
                // never anything outside the portal's own folders.
                file.Remove();
            }
        }
    }
    Finish(error);
}

void PortalScreenshotGrabber::Finish(const QString& error) {
    if (error.isEmpty())
        m_awaiting.clear();
    if (!error.isEmpty() && !m_awaiting.isEmpty())
        m_queue.Finish(m_awaiting, false, true);
    else if (!error.isEmpty())
        m_queue.Finish(error);
    else
        m_queue.Finish({}, false, false, PrimaryScreen::Scale(m_queue.Front().target->size()));
}
