#pragma once

#include "desktop/PolledIdle.h"
#include "desktop/SessionState.h"
#include "desktop/xdg/DBusSessionLock.h"

#include <QAbstractNativeEventFilter>

// The session on a plain X server: the server's own screensaver (the
// MIT-SCREEN-SAVER extension: whether it is on, and the time since the last
// input), and the lock as logind and the screensaver services tell it.
class X11SessionState final : public SessionState, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11SessionState(QObject* parent = nullptr);
    ~X11SessionState() override;

    Support LockSupport() override;
    Support IdleSupport() override;
    void WatchLock(bool on) override;
    bool Locked() override;
    void WatchIdle(qint64 ms) override;
    bool Idle() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The server's screensaver: on (true) or not; -1 for the idle time when
    // the server does not say. Public for tests.
    bool ScreensaverOn();
    qint64 IdleMs();

private:
    // The extension's first event code, or -1 when the server lacks it.
    int Extension();
    void Report();

    DBusSessionLock m_dbus;
    PolledIdle m_idle;
    int m_firstEvent = -2; // -2: not asked yet
    bool m_watchingLock = false;
    bool m_saverOn = false;
    bool m_reported = false;
};
