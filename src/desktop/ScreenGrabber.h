#pragma once

#include <QImage>
#include <QRect>

// Copies the primary screen.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // The primary screen's rectangle on the desktop, in pixels.
    virtual QRect PrimaryRect() = 0;
    // Fills `target` with the primary screen in Format_RGB32. The image may
    // share memory with the grabber: it stays valid and is reused until the
    // next Grab; nothing is allocated while the screen keeps its size.
    // Throws AppError when the screen cannot be read.
    virtual void Grab(QImage& target) = 0;
    // Between shots: gives the memory behind the picture back to the system.
    // `target` is the image last filled by Grab; its pixels are lost and it
    // may become null. The next Grab fills it again.
    virtual void ReleaseMemory(QImage& target) = 0;
};
