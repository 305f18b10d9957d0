#include "desktop/x11/X11FocusedWindow.h"

#include "desktop/x11/X11Connection.h"

#include <cstring>

namespace {

const char* const kWhat = "前台窗口";

// A property's bytes; empty when the window has none (or is gone).
QByteArray Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                    bool* ok = nullptr) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
    if (ok)
        *ok = reply != nullptr;
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

xcb_atom_t X11FocusedWindow::Atom(xcb_connection_t* c, const char* name) {
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

SessionState::Support X11FocusedWindow::Support() {
    if (!X11Connection::Available())
        return {false, QStringLiteral("不在 X11 桌面上")};
    return {true, QStringLiteral("前台窗口由窗口管理器告知 (_NET_ACTIVE_WINDOW)")};
}

FocusAnswer X11FocusedWindow::Current() {
    if (!X11Connection::Available())
        return FocusAnswer::Unknown(QStringLiteral("不在 X11 桌面上，无法得知前台窗口"));
    xcb_connection_t* c = X11Connection::Get(kWhat);
    if (m_active == XCB_ATOM_NONE) {
        m_active = Atom(c, "_NET_ACTIVE_WINDOW");
        m_netName = Atom(c, "_NET_WM_NAME");
        m_utf8 = Atom(c, "UTF8_STRING");
        m_supporting = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    }
    const xcb_window_t root = X11Connection::Root(c);
    // Without a window manager that announces the active window nobody
    // says which window is in front.
    if (Property(c, root, m_supporting, XCB_ATOM_WINDOW).size() < 4)
        return FocusAnswer::Unknown(QStringLiteral("窗口管理器没有告知前台窗口"));
    bool ok = false;
    const QByteArray active = Property(c, root, m_active, XCB_ATOM_WINDOW, &ok);
    if (!ok || active.size() < 4)
        return FocusAnswer::Unknown(QStringLiteral("窗口管理器没有告知前台窗口"));
    xcb_window_t window = 0;
    std::memcpy(&window, active.constData(), sizeof window);
    if (window == XCB_WINDOW_NONE)
        return FocusAnswer::Nothing();

    WindowIdentity identity;
    QByteArray title = Property(c, window, m_netName, m_utf8, &ok);
    if (!ok) // the window went while we asked: what is in front now is unknown
        return FocusAnswer::Unknown(QStringLiteral("前台窗口刚刚关闭"));
    if (title.isEmpty())
        title = Property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    identity.title = QString::fromUtf8(title);
    // WM_CLASS: instance and class, each ended by a NUL.
    const QByteArray wmClass = Property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    for (const QByteArray& part : wmClass.split('\0')) {
        if (!part.isEmpty())
            identity.programs.append(QString::fromLocal8Bit(part));
    }
    return FocusAnswer::Window(identity);
}
