#pragma once

#include "desktop/PolledIdle.h"
#include "desktop/SessionState.h"

#include <QAbstractNativeEventFilter>

#include <windows.h>

// The session on Windows: lock and unlock from WTSRegisterSessionNotification
// on a hidden window of ours (WM_WTSSESSION_CHANGE), and the time since the
// last input from GetLastInputInfo. The lock is known from the notices that
// came since the watch began (mingw's headers lack WTSSessionInfoEx, which
// could tell it at any moment).
class Win32SessionState final : public SessionState, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit Win32SessionState(QObject* parent = nullptr);
    ~Win32SessionState() override;

    Support LockSupport() override;
    Support IdleSupport() override;
    void WatchLock(bool on) override;
    bool Locked() override;
    void WatchIdle(qint64 ms) override;
    bool Idle() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Milliseconds since the last input of this session; -1 when unknown.
    static qint64 IdleMs();

private:
    PolledIdle m_idle;
    HWND m_window = nullptr;
    bool m_locked = false;
};
