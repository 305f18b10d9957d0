#pragma once

#include "desktop/FocusedWindow.h"

#include <xcb/xcb.h>

// The window in front on a plain X server, as the window manager announces
// it: _NET_ACTIVE_WINDOW on the root window, that window's WM_CLASS, and its
// title (_NET_WM_NAME, else WM_NAME). Asked of the server at every call.
class X11FocusedWindow final : public FocusedWindow {
public:
    SessionState::Support Support() override;
    FocusAnswer Current() override;

private:
    xcb_atom_t Atom(xcb_connection_t* c, const char* name);

    xcb_atom_t m_active = XCB_ATOM_NONE;
    xcb_atom_t m_netName = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_supporting = XCB_ATOM_NONE;
};
