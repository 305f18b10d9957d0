#pragma once

#include "desktop/ScreenGrabber.h"

#include <windows.h>

// The primary monitor (or the monitors chosen) copied with BitBlt from the screen's DC into one DIB
// section (32 bits a pixel, top-down), whose rows are the picture's rows as
// they are: BGRX, Format_RGB32 on a little-endian machine. The section is made
// again only when the monitor's size changes. The pointer is drawn with
// DrawIconEx, its hot spot on its position.
// Relies on the process being DPI aware (the manifest says so); otherwise the
// system scales the rectangle and the copy.
class Win32ScreenGrabber final : public ScreenGrabber {
public:
    Win32ScreenGrabber() = default;
    ~Win32ScreenGrabber() override;
    Win32ScreenGrabber(const Win32ScreenGrabber&) = delete;
    Win32ScreenGrabber& operator=(const Win32ScreenGrabber&) = delete;

    QRect PrimaryRect() override;
    bool CanIncludePointer() const override { return true; }
    void Grab(QImage& target, bool includePointer, Done done) override;
    // All: the monitors' bounding rectangle on the virtual screen, black
    // where no monitor is. UnderPointer: the monitor holding the cursor.
    void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer, Done done) override;
    QString CannotTake(ScreenChoice) const override { return {}; }
    void ReleaseMemory(QImage& target) override;

private:
    struct Section;

    // Returns the monitor's scale (the primary's for All).
    qreal GrabNow(QImage& target, ScreenChoice screens, bool includePointer);
    void EnsureSection(QSize size);
    void DropSection();
    void DrawPointer(const QRect& rect);

    Section* m_section = nullptr;
    // The last pointer shape and its hot spot, so that the same shape costs
    // no GetIconInfo (and no bitmaps) on the next shot.
    HCURSOR m_cursor = nullptr;
    POINT m_hotSpot{};
};
