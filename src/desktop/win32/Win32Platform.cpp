// On Windows the build picks the backend: this file stands for
// desktop/CreatePlatform.cpp.
#include "desktop/Platform.h"

#include "desktop/win32/Win32FocusedWindow.h"
#include "desktop/win32/Win32HotkeyService.h"
#include "desktop/win32/Win32LocaleFormats.h"
#include "desktop/win32/Win32RunKey.h"
#include "desktop/win32/Win32ScreenGrabber.h"
#include "desktop/win32/Win32SessionState.h"
#include "desktop/win32/Win32ShellOpener.h"

Platform CreatePlatform() {
    Platform platform;
    platform.grabber = std::make_unique<Win32ScreenGrabber>();
    platform.hotkeys = std::make_unique<Win32HotkeyService>();
    platform.autorun = std::make_unique<Win32RunKey>();
    platform.shell = std::make_unique<Win32ShellOpener>();
    platform.formats = std::make_unique<Win32LocaleFormats>();
    platform.session = std::make_unique<Win32SessionState>();
    platform.focus = std::make_unique<Win32FocusedWindow>();
    return platform;
}
