#include "desktop/Platform.h"

#include "desktop/x11/X11HotkeyService.h"
#include "desktop/x11/X11PointerSource.h"
#include "desktop/x11/X11ScreenGrabber.h"
#include "desktop/xdg/XdgAutorunEntry.h"
#include "desktop/xdg/XdgShellOpener.h"

// Nothing here talks to the X server yet, so a platform can be made before
// Qt's connection exists, or under a platform plugin other than xcb.
Platform CreatePlatform() {
    Platform p;
    p.grabber = std::make_unique<X11ScreenGrabber>();
    p.pointer = std::make_unique<X11PointerSource>();
    p.hotkeys = std::make_unique<X11HotkeyService>();
    p.autorun = std::make_unique<XdgAutorunEntry>();
    p.shell = std::make_unique<XdgShellOpener>();
    return p;
}
