#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Qt's own connection to the X server and the root window of its primary
// screen. Sharing Qt's connection keeps our grabs and our events in the
// client Qt already runs, so key presses arrive through Qt's event loop.
class X11Connection final {
public:
    X11Connection() = delete;

    // Qt's connection; throws AppError naming `what` when Qt does not run on
    // X11 (another platform plugin, e.g. offscreen or wayland).
    static xcb_connection_t* Get(const char* what);
    // The root window of the screen Qt treats as primary.
    static xcb_window_t Root(xcb_connection_t* connection);
    // True when Qt runs on X11.
    static bool Available();
};

// Replies and errors from xcb are malloc'd and belong to the caller.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;
