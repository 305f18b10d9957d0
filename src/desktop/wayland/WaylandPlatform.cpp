#include "desktop/wayland/WaylandPlatform.h"

#include "desktop/ProcessLocaleFormats.h"
#include "desktop/wayland/GlobalShortcutsPortal.h"
#include "desktop/wayland/KWinFocusedWindow.h"
#include "desktop/wayland/WaylandFocusedWindow.h"
#include "desktop/wayland/WaylandScreenGrabber.h"
#include "desktop/wayland/WaylandSessionState.h"
#include "desktop/xdg/XdgAutorunEntry.h"
#include "desktop/xdg/XdgShellOpener.h"

#include <QDBusConnection>
#include <QGuiApplication>

Platform CreateWaylandPlatform() {
    Platform p;
    p.grabber = std::make_unique<WaylandScreenGrabber>();
    // The shortcuts talk to the portal over a connection of their own, on
    // which the portal learns the program's name first (GNOME binds only for
    // a program it knows); the screenshot portal keeps the shared one.
    auto hotkeys = std::make_unique<GlobalShortcutsPortal>(QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("snapvane-keys")));
    hotkeys->Identify(QGuiApplication::desktopFileName());
    p.hotkeys = std::move(hotkeys);
    p.autorun = std::make_unique<XdgAutorunEntry>();
    p.shell = std::make_unique<XdgShellOpener>();
    p.formats = std::make_unique<ProcessLocaleFormats>();
    p.session = std::make_unique<WaylandSessionState>();
    // KWin keeps its window list from ordinary clients, but runs a script
    // of ours that tells us the window in front.
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP")
            .contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        p.focus = std::make_unique<KWinFocusedWindow>();
    else
        p.focus = std::make_unique<WaylandFocusedWindow>();
    return p;
}
