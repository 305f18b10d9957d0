#include "desktop/win32/Win32HiddenWindow.h"

HWND CreateHiddenWindow(const wchar_t* className, HiddenWindowKind kind, WNDPROC procedure) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    // A second window of the class (a second service of the process) finds
    // it there.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    const bool messageOnly = kind == HiddenWindowKind::MessageOnly;
    return CreateWindowExW(0, className, L"", messageOnly ? 0 : WS_POPUP, 0, 0, 0, 0,
                           messageOnly ? HWND_MESSAGE : nullptr, nullptr, instance, nullptr);
}
