#include "desktop/win32/Win32SessionState.h"

#include "desktop/win32/Win32HiddenWindow.h"

#include <QCoreApplication>

#include <wtsapi32.h>

namespace {

const wchar_t kWindowClass[] = L"Snapvane.Session";

} // namespace

Win32SessionState::Win32SessionState(QObject* parent)
    : SessionState(parent), m_idle([] { return IdleMs(); }) {
    connect(&m_idle, &PolledIdle::Changed, this, &SessionState::IdleChanged);
}

Win32SessionState::~Win32SessionState() {
    WatchLock(false);
}

SessionState::Support Win32SessionState::LockSupport() {
    return {true, QStringLiteral("锁屏状态来自 Windows 会话通知")};
}

SessionState::Support Win32SessionState::IdleSupport() {
    return {true, QStringLiteral("空闲时间来自 Windows (GetLastInputInfo)")};
}

qint64 Win32SessionState::IdleMs() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info))
        return -1;
    // Both are 32-bit tick counts: the difference is right across a wrap.
    return qint64(DWORD(GetTickCount() - info.dwTime));
}

void Win32SessionState::WatchLock(bool on) {
    if (on == (m_window != nullptr))
        return;
    if (!on) {
        WTSUnRegisterSessionNotification(m_window);
        QCoreApplication::instance()->removeNativeEventFilter(this);
        DestroyWindow(m_window);
        m_window = nullptr;
        return;
    }
    // Top-level: session notices are not sent to message-only windows.
    m_window = CreateHiddenWindow(kWindowClass, HiddenWindowKind::TopLevel);
    if (!m_window)
        return;
    WTSRegisterSessionNotification(m_window, NOTIFY_FOR_THIS_SESSION);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool Win32SessionState::Locked() {
    return m_locked;
}

void Win32SessionState::WatchIdle(qint64 ms) {
    m_idle.Watch(ms);
}

bool Win32SessionState::Idle() const {
    return m_idle.Idle();
}

bool Win32SessionState::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (!m_window || msg->hwnd != m_window || msg->message != WM_WTSSESSION_CHANGE)
        return false;
    bool locked = m_locked;
    if (msg->wParam == WTS_SESSION_LOCK)
        locked = true;
    else if (msg->wParam == WTS_SESSION_UNLOCK)
        locked = false;
    if (locked != m_locked) {
        m_locked = locked;
        emit LockedChanged(locked);
    }
    return true;
}
