#include "desktop/wayland/WaylandSessionState.h"

#include "desktop/wayland/OwnWaylandConnection.h"
#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <wayland-client.h>

namespace {

const QString kMutter = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

QDBusMessage MutterCall(const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kMutter, kMutterPath, kMutter, method);
    message.setArguments(args);
    message.setAutoStartService(false);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 2000);
}

// The reply's first argument as a watch id; 0 on error.
uint WatchId(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().first().toUInt();
}

} // namespace

WaylandSessionState::WaylandSessionState(QObject* parent) : SessionState(parent) {
    connect(&m_dbus, &DBusSessionLock::Changed, this, [this](bool locked) {
        if (m_watchingLock && locked != m_reported) {
            m_reported = locked;
            emit LockedChanged(locked);
        }
    });
}

WaylandSessionState::~WaylandSessionState() {
    DropIdleWatch();
    if (m_extNotifier)
        ext_idle_notifier_v1_destroy(m_extNotifier);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat)
        wl_seat_destroy(m_seat);
}

SessionState::Support WaylandSessionState::LockSupport() {
    Support support = m_dbus.Sources();
    if (!support.available) {
        support.note += QStringLiteral("; Wayland 混成器不向程序透露锁屏状态");
    }
    return support;
}

WaylandSessionState::IdleWay WaylandSessionState::FindIdleWay() {
    if (m_idleWay != IdleWay::Unknown)
        return m_idleWay;
    m_idleWay = IdleWay::None;
    auto wayland = std::make_unique<OwnWaylandConnection>();
    if (wayland->Open() && wayland->Offers(wl_seat_interface.name)) {
        if (wayland->Offers(ext_idle_notifier_v1_interface.name))
            m_idleWay = IdleWay::ExtIdleNotify;
        else if (wayland->Offers(org_kde_kwin_idle_interface.name))
            m_idleWay = IdleWay::KdeIdle;
        if (m_idleWay != IdleWay::None) {
            m_seat = static_cast<wl_seat*>(wayland->Bind(&wl_seat_interface, 1));
            if (m_idleWay == IdleWay::ExtIdleNotify)
                m_extNotifier = static_cast<ext_idle_notifier_v1*>(
                    wayland->Bind(&ext_idle_notifier_v1_interface, 1));
            else
                m_kdeIdle =
                    static_cast<org_kde_kwin_idle*>(wayland->Bind(&org_kde_kwin_idle_interface, 1));
            m_wayland = std::move(wayland);
            return m_idleWay;
        }
    }
    const QDBusMessage reply = MutterCall(QStringLiteral("GetIdletime"));
    if (reply.type() == QDBusMessage::ReplyMessage)
        m_idleWay = IdleWay::MutterIdleMonitor;
    return m_idleWay;
}

SessionState::Support WaylandSessionState::IdleSupport() {
    switch (FindIdleWay()) {
    case IdleWay::ExtIdleNotify:
        return {true, QStringLiteral("空闲时间来自混成器 (ext-idle-notify-v1)")};
    case IdleWay::KdeIdle:
        return {true, QStringLiteral("空闲时间来自混成器 (org_kde_kwin_idle)")};
    case IdleWay::MutterIdleMonitor:
        return {true, QStringLiteral("空闲时间来自 GNOME (Mutter IdleMonitor)")};
    default:
        return {false, QStringLiteral("此桌面不向程序透露空闲时间 (没有空闲协议，也没有 Mutter "
                                      "IdleMonitor)")};
    }
}

void WaylandSessionState::WatchLock(bool on) {
    if (on == m_watchingLock)
        return;
    if (on) {
        m_dbus.Start();
        m_reported = m_dbus.LastKnown();
    } else {
        m_dbus.Stop();
    }
    m_watchingLock = on;
}

bool WaylandSessionState::Locked() {
    return m_dbus.Locked();
}

bool WaylandSessionState::Idle() const {
    return m_idle;
}

void WaylandSessionState::SetIdle(bool idle) {
    if (idle == m_idle)
        return;
    m_idle = idle;
    emit IdleChanged(idle);
}

void WaylandSessionState::DropIdleWatch() {
    if (m_extNotification) {
        ext_idle_notification_v1_destroy(m_extNotification);
        m_extNotification = nullptr;
    }
    if (m_kdeTimeout) {
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
        m_kdeTimeout = nullptr;
    }
    if (m_mutterIdleWatch || m_mutterActiveWatch) {
        QDBusConnection::sessionBus().disconnect(kMutter, kMutterPath, kMutter,
                                                 QStringLiteral("WatchFired"), this,
                                                 SLOT(OnMutterWatchFired(uint)));
        for (uint id : {m_mutterIdleWatch, m_mutterActiveWatch}) {
            if (id)
                MutterCall(QStringLiteral("RemoveWatch"), {id});
        }
        m_mutterIdleWatch = m_mutterActiveWatch = 0;
    }
    if (m_wayland)
        m_wayland->Flush();
}

void WaylandSessionState::WatchIdle(qint64 ms) {
    DropIdleWatch();
    if (ms <= 0) {
        SetIdle(false);
        return;
    }
    const auto timeout = uint32_t(std::min<qint64>(ms, 0xffffffffLL));
    switch (FindIdleWay()) {
    case IdleWay::ExtIdleNotify: {
        static const ext_idle_notification_v1_listener listener = {
            [](void* data, ext_idle_notification_v1*) {
                static_cast<WaylandSessionState*>(data)->SetIdle(true);
            },
            [](void* data, ext_idle_notification_v1*) {
                static_cast<WaylandSessionState*>(data)->SetIdle(false);
            }};
        m_extNotification =
            ext_idle_notifier_v1_get_idle_notification(m_extNotifier, timeout, m_seat);
        ext_idle_notification_v1_add_listener(m_extNotification, &listener, this);
        m_wayland->Flush();
        break;
    }
    case IdleWay::KdeIdle: {
        static const org_kde_kwin_idle_timeout_listener listener = {
            [](void* data, org_kde_kwin_idle_timeout*) {
                static_cast<WaylandSessionState*>(data)->SetIdle(true);
            },
            [](void* data, org_kde_kwin_idle_timeout*) {
                static_cast<WaylandSessionState*>(data)->SetIdle(false);
            }};
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, timeout);
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &listener, this);
        m_wayland->Flush();
        break;
    }
    case IdleWay::MutterIdleMonitor:
        QDBusConnection::sessionBus().connect(kMutter, kMutterPath, kMutter,
                                              QStringLiteral("WatchFired"), this,
                                              SLOT(OnMutterWatchFired(uint)));
        m_mutterIdleWatch = WatchId(MutterCall(QStringLiteral("AddIdleWatch"), {quint64(ms)}));
        break;
    default:
        break;
    }
}

void WaylandSessionState::OnMutterWatchFired(uint id) {
    if (id == 0)
        return;
    if (id == m_mutterIdleWatch) {
        SetIdle(true);
        // Fires once, at the first input after it was added.
        m_mutterActiveWatch = WatchId(MutterCall(QStringLiteral("AddUserActiveWatch")));
    } else if (id == m_mutterActiveWatch) {
        m_mutterActiveWatch = 0;
        SetIdle(false);
    }
}
