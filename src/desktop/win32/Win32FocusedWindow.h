#pragma once

#include "desktop/FocusedWindow.h"

// The foreground window on Windows: GetForegroundWindow, its title, and the
// file name of the program that owns it.
class Win32FocusedWindow final : public FocusedWindow {
public:
    SessionState::Support Support() override;
    FocusAnswer Current() override;
};
