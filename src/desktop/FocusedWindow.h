#pragma once

#include "desktop/SessionState.h"

#include <QString>
#include <QStringList>

// The window in front, as the desktop names it.
struct WindowIdentity {
    QString title;
    // The names the program goes by: its class and instance on X11, its
    // app_id on Wayland, its file name on Windows.
    QStringList programs;
};

// The answer to "which window is in front?": either the window (possibly
// none, when the desktop itself has the focus) or "cannot tell" with why.
struct FocusAnswer {
    bool known = false;
    // No window has the focus (the desktop, an empty screen).
    bool none = false;
    WindowIdentity window;
    // Why it cannot tell, for the user.
    QString reason;

    static FocusAnswer Unknown(const QString& why) { return {false, false, {}, why}; }
    static FocusAnswer Nothing() { return {true, true, {}, {}}; }
    static FocusAnswer Window(WindowIdentity w) { return {true, false, std::move(w), {}}; }
};

// Which window has the keyboard focus, asked of the desktop at the moment.
// Nothing is asked of the system before the first call.
class FocusedWindow {
public:
    virtual ~FocusedWindow() = default;

    // Whether this desktop ever tells a program; when not, the note says why.
    virtual SessionState::Support Support() = 0;
    virtual FocusAnswer Current() = 0;
};
