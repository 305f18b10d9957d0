#pragma once

#include "desktop/FocusedWindow.h"
#include "desktop/SessionState.h"

// The session as a test sets it: lock and idle flip when told, with the
// signals a backend would send while watched; counts how often the state
// was asked for, so a test can see that nothing is asked while switched off.
class FakeSessionState final : public SessionState {
    Q_OBJECT
public:
    using SessionState::SessionState;

    Support lockSupport{true, QStringLiteral("fake")};
    Support idleSupport{true, QStringLiteral("fake")};
    int lockQueries = 0;

    Support LockSupport() override { return lockSupport; }
    Support IdleSupport() override { return idleSupport; }
    void WatchLock(bool on) override { m_watchingLock = on; }
    bool Locked() override {
        ++lockQueries;
        return m_locked;
    }
    void WatchIdle(qint64 ms) override {
        m_idleMs = ms;
        if (ms == 0)
            SetIdle(false);
    }
    bool Idle() const override { return m_idle; }

    bool WatchingLock() const { return m_watchingLock; }
    qint64 IdleThreshold() const { return m_idleMs; }

    // The session locks or unlocks; the change is told while watched.
    void SetLocked(bool locked) {
        if (locked == m_locked)
            return;
        m_locked = locked;
        if (m_watchingLock)
            emit LockedChanged(locked);
    }
    // The idle time ran out (true) or input came (false); told while watched.
    void SetIdle(bool idle) {
        if (idle == m_idle || (idle && m_idleMs == 0))
            return;
        m_idle = idle;
        emit IdleChanged(idle);
    }

private:
    bool m_watchingLock = false;
    bool m_locked = false;
    qint64 m_idleMs = 0;
    bool m_idle = false;
};

// The window in front as a test sets it; answers "cannot tell" when told to.
class FakeFocusedWindow final : public FocusedWindow {
public:
    SessionState::Support support{true, QStringLiteral("fake")};
    FocusAnswer answer = FocusAnswer::Nothing();
    int queries = 0;

    SessionState::Support Support() override { return support; }
    FocusAnswer Current() override {
        ++queries;
        return answer;
    }
};
