#pragma once

#include "desktop/PointerSource.h"

#include <xcb/xcb.h>

// The pointer as the X server shows it, whichever client set its shape.
// Relies on XFixes (GetCursorImage): position, hot spot and premultiplied
// ARGB pixels in one reply. Without XFixes nothing is drawn.
class X11PointerSource final : public PointerSource {
public:
    void DrawPointer(QImage& shot, QPoint origin) override;

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_xfixes = false;
};
