#pragma once

#include <QImage>
#include <QPoint>

#include <xcb/xcb.h>

// The pointer as the X server shows it, whichever client set its shape.
// Relies on XFixes (GetCursorImage): position, hot spot and premultiplied
// ARGB pixels in one reply. Without XFixes nothing is drawn.
class X11PointerSource final {
public:
    // Draws the pointer's current shape with its alpha onto `shot`, its hot
    // spot on the pointer's position; `origin` is the shot's top-left corner
    // on the desktop. A pointer outside the shot draws nothing.
    void DrawPointer(QImage& shot, QPoint origin);

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_xfixes = false;
};
