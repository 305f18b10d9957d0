#pragma once

#include "desktop/AutorunEntry.h"
#include "desktop/HotkeyService.h"
#include "desktop/PointerSource.h"
#include "desktop/ScreenGrabber.h"
#include "desktop/ShellOpener.h"

#include <memory>

// Everything the program asks of the operating system, one object each.
struct Platform {
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<PointerSource> pointer;
    std::unique_ptr<HotkeyService> hotkeys;
    std::unique_ptr<AutorunEntry> autorun;
    std::unique_ptr<ShellOpener> shell;
};

// The backend chosen at build time.
Platform CreatePlatform();
