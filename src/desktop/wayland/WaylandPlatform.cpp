#include "desktop/wayland/WaylandPlatform.h"

#include "desktop/wayland/NoHotkeyService.h"
#include "desktop/wayland/NoScreenGrabber.h"
#include "desktop/xdg/XdgAutorunEntry.h"
#include "desktop/xdg/XdgShellOpener.h"

Platform CreateWaylandPlatform() {
    Platform p;
    p.grabber = std::make_unique<NoScreenGrabber>();
    p.hotkeys = std::make_unique<NoHotkeyService>();
    p.autorun = std::make_unique<XdgAutorunEntry>();
    p.shell = std::make_unique<XdgShellOpener>();
    return p;
}
