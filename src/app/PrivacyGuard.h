#pragma once

#include "desktop/FocusedWindow.h"
#include "desktop/SessionState.h"
#include "desktop/WindowExclusions.h"

#include <QObject>
#include <QString>

// Whether a picture may be taken now, by the user's privacy options: no
// scheduled shot while the session is locked or nobody is at it, and no
// picture at all while a listed window is in front (or, with a list, while
// the desktop cannot tell which window is). It owns no widget: the privacy
// feature asks it before and after each grab and shows what it says.
class PrivacyGuard final : public QObject {
    Q_OBJECT
public:
    enum class Pause { None, Locked, Idle };

    struct Options {
        bool pauseWhenLocked = false;
        // 0: never.
        int idleMinutes = 0;
        WindowExclusions exclusions;
    };

    // What to do with a shot, and what to tell the user now (empty: nothing
    // new to say).
    struct Verdict {
        bool take = true;
        QString message;
    };

    // Either object may be null where the desktop has none: its pauses then
    // never begin, and a non-empty list refuses every picture.
    PrivacyGuard(SessionState* session, FocusedWindow* focus, QObject* parent = nullptr);
    PrivacyGuard(const PrivacyGuard&) = delete;
    PrivacyGuard& operator=(const PrivacyGuard&) = delete;

    // Starts or stops watching the session as the options need.
    void SetOptions(const Options& options);
    const Options& CurrentOptions() const { return m_options; }

    // Whether this desktop lets the program know; the note says how or why not.
    SessionState::Support LockSupport() const;
    SessionState::Support IdleSupport() const;
    SessionState::Support FocusSupport() const;

    // The pause in force, as last told or found.
    Pause Paused() const { return m_pause; }
    // The status bar's words for a pause; empty for none.
    static QString PauseMessage(Pause pause);

    // Before a scheduled grab: asks the session whether it is locked, so the
    // lock screen is never read, and which window is in front.
    Verdict BeforeScheduledGrab();
    // Before a shot the user asked for: the user is there, so no pause
    // stops it; the window list does.
    Verdict BeforeUserShot();
    // After the screen was read, before the picture is kept: a listed window
    // (or a lock, for a scheduled shot) that came while it was read drops it.
    Verdict AfterGrab(bool scheduled);

signals:
    // A pause began (Locked or Idle) or ended (None). Skipped ticks are not
    // made up: the schedule goes on from the next one.
    void PauseChanged(PrivacyGuard::Pause pause);

private:
    void Update();
    // The window list's verdict with the words for a scheduled shot (said
    // once while the same) or for the user's (said every time).
    Verdict JudgeFront(const QString& skipped, bool once);

    SessionState* m_session;
    FocusedWindow* m_focus;
    Options m_options;
    bool m_locked = false;
    bool m_idle = false;
    Pause m_pause = Pause::None;
    // What was last said of a skipped scheduled shot; cleared once one is taken.
    QString m_told;
};
