#include "desktop/wayland/WaylandScreenGrabber.h"

#include "desktop/wayland/KWinScreenShot2Grabber.h"
#include "desktop/wayland/PortalRequest.h"
#include "desktop/wayland/PortalScreenshotGrabber.h"
#include "desktop/wayland/PrimaryScreen.h"
#include "desktop/wayland/WlrScreencopyGrabber.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// A portal service started by this very call may take a while to come up.
constexpr int kPortalLookTimeoutMs = 20000;

// Asks whether the screen copy works, on a thread of its own. (Not through
// QThread::create, whose std::future ties the program to the dynamic
// loader's own library.)
class ProbeThread final : public QThread {
public:
    explicit ProbeThread(std::shared_ptr<std::atomic<bool>> works) : m_works(std::move(works)) {}

protected:
    void run() override { *m_works = WlrScreencopyGrabber::Probe(); }

private:
    std::shared_ptr<std::atomic<bool>> m_works;
};

} // namespace

WaylandScreenGrabber::WaylandScreenGrabber(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    // Not here: the window is built and shown first.
    QTimer::singleShot(0, this, [this] {
        if (!m_lastLook && !m_looking)
            Look();
    });
}

WaylandScreenGrabber::~WaylandScreenGrabber() = default;

QRect WaylandScreenGrabber::PrimaryRect() {
    return m_grabber ? m_grabber->PrimaryRect() : PrimaryScreen::Pixels();
}

bool WaylandScreenGrabber::CanIncludePointer() const {
    // Not known before the first look: nothing to tell yet.
    if (m_grabber)
        return m_grabber->CanIncludePointer();
    return !m_lastLook;
}

int WaylandScreenGrabber::AccuracyMs() const {
    return m_grabber ? m_grabber->AccuracyMs() : kDefaultAccuracyMs;
}

QString WaylandScreenGrabber::CannotTake(ScreenChoice screens) const {
    return m_grabber ? m_grabber->CannotTake(screens) : QString();
}

void WaylandScreenGrabber::Grab(QImage& target, bool includePointer, Done done) {
    GrabScreens(target, ScreenChoice::Primary, includePointer, std::move(done));
}

void WaylandScreenGrabber::GrabScreens(QImage& target, ScreenChoice screens, bool includePointer,
                                       Done done) {
    m_pending.push_back(
        {&target, screens, includePointer, std::move(done), std::exchange(m_userAsks, false)});
    if (!m_grabber && !m_looking &&
        (!m_lastLook || std::chrono::steady_clock::now() - *m_lastLook >= kLookAgainAfter))
        Look();
    if (!m_looking)
        Flush();
}

int WaylandScreenGrabber::PrepareLeadMs() {
    return m_grabber && !m_looking ? m_grabber->PrepareLeadMs() : 0;
}

void WaylandScreenGrabber::Prepare(bool includePointer) {
    // Never ahead of grabs still waiting: they come first.
    if (m_grabber && !m_looking && m_pending.empty())
        m_grabber->Prepare(includePointer);
}

void WaylandScreenGrabber::ReleaseMemory(QImage& target) {
    if (m_grabber)
        m_grabber->ReleaseMemory(target);
    else
        target = QImage();
}

void WaylandScreenGrabber::Look() {
    m_looking = true;
    m_kwinRefusal.clear();
    // A compositor that does not answer is waited for for seconds: not on
    // the window's thread. The probe uses a connection of its own.
    auto works = std::make_shared<std::atomic<bool>>(false);
    QThread* probe = new ProbeThread(works);
    connect(probe, &QThread::finished, probe, &QObject::deleteLater);
    connect(probe, &QThread::finished, this, [this, works] {
        if (*works)
            Take(Way::Screencopy, std::make_unique<WlrScreencopyGrabber>());
        else
            LookAtKWin();
    });
    probe->start();
}

void WaylandScreenGrabber::LookAtKWin() {
    // KWin tells whether it serves us only by taking a picture.
    m_kwin = std::make_unique<KWinScreenShot2Grabber>(m_bus);
    m_kwin->Probe([this](KWinScreenShot2Grabber::Availability availability, const QString& detail) {
        // Later, not inside the grabber's own callback: it may go away.
        QMetaObject::invokeMethod(
            this,
            [this, availability, detail] {
                if (availability == KWinScreenShot2Grabber::Availability::Works) {
                    Take(Way::KWin, std::move(m_kwin));
                    return;
                }
                if (availability == KWinScreenShot2Grabber::Availability::NotAuthorized)
                    m_kwinRefusal = detail;
                m_kwin.reset();
                LookAtPortal();
            },
            Qt::QueuedConnection);
    });
}

void WaylandScreenGrabber::LookAtPortal() {
    // Qt's call on a bus it could not reach would never finish.
    if (!m_bus.isConnected()) {
        Take(Way::None, nullptr);
        return;
    }
    // The portal service offers the interface only when one of its
    // backends implements it.
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalRequest::kService, PortalRequest::kPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.Screenshot") << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kPortalLookTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError())
            Take(Way::None, nullptr);
        else
            Take(Way::Portal, std::make_unique<PortalScreenshotGrabber>(m_bus));
    });
}

void WaylandScreenGrabber::Take(Way way, std::unique_ptr<ScreenGrabber> grabber) {
    m_looking = false;
    m_lastLook = std::chrono::steady_clock::now();
    m_way = way;
    m_grabber = std::move(grabber);
    emit Looked(way);
    Flush();
}

void WaylandScreenGrabber::Flush() {
    // A grab finished here may ask for the next one: it joins the queue
    // and this loop sends it, in order.
    if (m_flushing)
        return;
    m_flushing = true;
    while (!m_pending.empty() && !m_looking) {
        Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_grabber) {
            if (p.userAsks)
                m_grabber->UserAsks();
            m_grabber->GrabScreens(*p.target, p.screens, p.includePointer, std::move(p.done));
            continue;
        }
        Result result;
        result.error = NoWay();
        result.lasting = true;
        if (p.done)
            p.done(result);
    }
    m_flushing = false;
}

QString WaylandScreenGrabber::NoWay() const {
    QString message = QStringLiteral(
        "截取屏幕失败: 此桌面上没有可用的截屏方式。本程序在 Wayland 桌面上通过 wlroots "
        "桌面 (sway 等) 的屏幕复制、KDE 的 KWin 截屏接口或截屏门户 (xdg-desktop-portal，"
        "GNOME 等) 截屏，这里都不可用");
    if (!m_kwinRefusal.isEmpty())
        message += QStringLiteral(" (") + m_kwinRefusal + QLatin1Char(')');
    return message;
}
