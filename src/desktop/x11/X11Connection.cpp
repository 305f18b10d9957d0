#include "desktop/x11/X11Connection.h"

#include "common/AppError.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

bool X11Connection::Available() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection();
}

xcb_connection_t* X11Connection::Get(const char* what) {
    if (!Available()) {
        throw AppError(QStringLiteral("%1: 需要 X11 桌面 (当前图形平台为 \"%2\")")
                           .arg(QString::fromUtf8(what),
                                qGuiApp ? QGuiApplication::platformName() : QString()));
    }
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t X11Connection::Root(xcb_connection_t* connection) {
    // Qt opens the screen that DISPLAY names; so do we.
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem > 1; ++i)
        xcb_screen_next(&it);
    return it.data->root;
}
