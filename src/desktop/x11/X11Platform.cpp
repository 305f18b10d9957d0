#include "desktop/x11/X11Platform.h"

#include "desktop/ProcessLocaleFormats.h"
#include "desktop/x11/X11Connection.h"
#include "desktop/x11/X11FocusedWindow.h"
#include "desktop/x11/X11HotkeyService.h"
#include "desktop/x11/X11ScreenGrabber.h"
#include "desktop/x11/X11SessionState.h"
#include "desktop/x11/XWayland.h"
#include "desktop/xdg/XdgAutorunEntry.h"
#include "desktop/xdg/XdgShellOpener.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

bool X11PlatformUsable() {
    if (!X11Connection::Available())
        return false;
    return !IsXWayland(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
}

Platform CreateX11Platform() {
    Platform p;
    p.grabber = std::make_unique<X11ScreenGrabber>();
    p.hotkeys = std::make_unique<X11HotkeyService>();
    p.autorun = std::make_unique<XdgAutorunEntry>();
    p.shell = std::make_unique<XdgShellOpener>();
    p.formats = std::make_unique<ProcessLocaleFormats>();
    p.session = std::make_unique<X11SessionState>();
    p.focus = std::make_unique<X11FocusedWindow>();
    return p;
}
