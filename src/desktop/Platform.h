#pragma once

#include "desktop/AutorunEntry.h"
#include "desktop/FocusedWindow.h"
#include "desktop/HotkeyService.h"
#include "desktop/LocaleFormats.h"
#include "desktop/ScreenGrabber.h"
#include "desktop/SessionState.h"
#include "desktop/ShellOpener.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Everything the program asks of the desktop, one object each.
struct Platform {
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<HotkeyService> hotkeys;
    std::unique_ptr<AutorunEntry> autorun;
    std::unique_ptr<ShellOpener> shell;
    // Null: the program keeps its formats to itself.
    std::unique_ptr<LocaleFormats> formats;
    // The session's lock and idle state, and the window in front; each asks
    // the system nothing until used. Null where a backend has none yet.
    std::unique_ptr<SessionState> session;
    std::unique_ptr<FocusedWindow> focus;
    // The free bytes of the file system holding a path (nothing when it
    // cannot be told). Null: asked of the system; tests put their own.
    std::function<std::optional<quint64>(const QString& path)> freeSpace;
};

// The backend for the desktop the program runs on, chosen at run time. Call
// once the application object exists.
Platform CreatePlatform();
