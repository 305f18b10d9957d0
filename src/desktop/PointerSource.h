#pragma once

#include <QImage>
#include <QPoint>

// The mouse pointer as the user sees it.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    // Draws the pointer's current shape with its alpha onto `shot`, its hot
    // spot on the pointer's position; `origin` is the shot's top-left corner
    // on the desktop. A pointer outside the shot draws nothing.
    virtual void DrawPointer(QImage& shot, QPoint origin) = 0;
};
