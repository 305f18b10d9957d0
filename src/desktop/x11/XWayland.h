#pragma once

#include <xcb/xcb.h>

// Whether the X server behind `connection` is XWayland, which a Wayland
// compositor runs for X clients. There the root window holds no picture of
// the desktop, so grabbing it yields black. Newer XWayland announces the
// XWAYLAND extension; older ones (22.1, Debian 12) are known by their RandR
// outputs, all named XWAYLAND<n>. False for a broken or missing connection.
bool IsXWayland(xcb_connection_t* connection);
