#pragma once

#include "desktop/SessionState.h"
#include "desktop/xdg/DBusSessionLock.h"

#include <memory>

class OwnWaylandConnection;
struct ext_idle_notification_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
struct wl_seat;

// The session on a Wayland desktop. The lock: logind and the screensaver
// services (a compositor tells nobody else). Idle: the compositor's idle
// protocol, ext-idle-notify-v1 where offered, else KDE's org_kde_kwin_idle
// (KWin, sway 1.7); on GNOME, Mutter's IdleMonitor on the session bus.
class WaylandSessionState final : public SessionState {
    Q_OBJECT
public:
    explicit WaylandSessionState(QObject* parent = nullptr);
    ~WaylandSessionState() override;

    Support LockSupport() override;
    Support IdleSupport() override;
    void WatchLock(bool on) override;
    bool Locked() override;
    void WatchIdle(qint64 ms) override;
    bool Idle() const override;

private:
    enum class IdleWay { Unknown, ExtIdleNotify, KdeIdle, MutterIdleMonitor, None };
    IdleWay FindIdleWay();
    void DropIdleWatch();
    void SetIdle(bool idle);

private slots:
    void OnMutterWatchFired(uint id);

private:
    DBusSessionLock m_dbus;
    bool m_watchingLock = false;
    bool m_reported = false;

    IdleWay m_idleWay = IdleWay::Unknown;
    std::unique_ptr<OwnWaylandConnection> m_wayland;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_extNotifier = nullptr;
    ext_idle_notification_v1* m_extNotification = nullptr;
    org_kde_kwin_idle* m_kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* m_kdeTimeout = nullptr;
    uint m_mutterIdleWatch = 0;
    uint m_mutterActiveWatch = 0;
    bool m_idle = false;
};
