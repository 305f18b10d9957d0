#pragma once

#include <windows.h>

// A window of ours that is never shown, there only to receive messages.
enum class HiddenWindowKind {
    // HWND_MESSAGE's kind: posted messages and WM_HOTKEY reach it; broadcasts,
    // session notices and FindWindowW of another process do not.
    MessageOnly,
    // A top-level popup, for what a message-only window does not receive.
    TopLevel,
};

// Registers the window class `className` with `procedure`, unless the
// process has it already, and creates a window of it; null on failure
// (GetLastError tells why).
HWND CreateHiddenWindow(const wchar_t* className, HiddenWindowKind kind,
                        WNDPROC procedure = DefWindowProcW);
