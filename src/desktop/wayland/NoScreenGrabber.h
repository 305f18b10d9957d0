#pragma once

#include "desktop/ScreenGrabber.h"

// The grabber of a desktop that offers no way to read the screen: every grab
// fails, saying so.
class NoScreenGrabber final : public ScreenGrabber {
public:
    QRect PrimaryRect() override;
    bool CanIncludePointer() const override { return false; }
    void Grab(QImage& target, bool includePointer, Done done) override;
    void ReleaseMemory(QImage& target) override { target = QImage(); }
};
