#pragma once

#include <QString>
#include <functional>

// Every way in from Qt (an edit, a click, a pick, a step, a tick, a hotkey)
// runs its handler through RunGuarded: an error that leaves the handler is
// shown in the error box and the program carries on. No exception ever
// crosses a Qt frame.
void RunGuarded(const std::function<void()>& handler);

// The error box: a stop icon and the error's message. It opens when the
// program is back in its event loop and holds up no handler, so the timers go
// on behind it. While one is open (or about to open), a further error
// replaces its text instead of opening another on top of it.
void ShowErrorBox(const QString& message);

// Tests see the messages instead of a modal box; an empty function restores
// the box.
void SetErrorBoxForTests(std::function<void(const QString&)> sink);
