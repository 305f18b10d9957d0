#pragma once

#include "desktop/ScreenGrabber.h"
#include "desktop/x11/X11PointerSource.h"

#include <QList>
#include <optional>
#include <xcb/xcb.h>

// The primary screen, or the screens chosen, read from the X server over
// Qt's own connection. Relies on: RandR (1.3 for the primary output, 1.5 for
// monitors) to find the primary rectangle and the other monitors, the root
// window otherwise; MIT-SHM for a grab straight
// into one shared segment that the returned QImage wraps without a copy;
// plain GetImage when MIT-SHM is missing or cannot be attached (a remote
// display). A root visual of 32 bits per pixel in host byte order (depth 24
// or 32), which is what Format_RGB32 reads.
class X11ScreenGrabber final : public ScreenGrabber {
public:
    enum class Transport { Auto, PlainOnly };

    explicit X11ScreenGrabber(Transport transport = Transport::Auto);
    ~X11ScreenGrabber() override;
    X11ScreenGrabber(const X11ScreenGrabber&) = delete;
    X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

    QRect PrimaryRect() override;
    bool CanIncludePointer() const override { return true; }
    // Finishes before it returns; `done` is called last, outside any of the
    // grabber's own work.
    void Grab(QImage& target, bool includePointer, Done done) override;
    void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer, Done done) override;
    QString CannotTake(ScreenChoice) const override { return {}; }
    // The rectangle a grab of `screens` reads from the root window, and the
    // monitors inside it (the whole rectangle when RandR names none).
    QRect ScreensRect(ScreenChoice screens, QList<QRect>* shown = nullptr);
    void ReleaseMemory(QImage& target) override;

private:
    struct Segment;

    xcb_connection_t* Connect();
    QRect RootRect();
    QRect PrimaryOutputRect();
    QRect PrimaryMonitorRect();
    struct Monitor {
        QRect rect;
        bool primary = false;
    };
    // RandR's active monitors; none without RandR 1.5.
    QList<Monitor> Monitors();
    // Where the pointer is on the root window; none when it is on another
    // screen of the display.
    std::optional<QPoint> PointerPosition();
    bool EnsureSegment(QSize size);
    void DropSegment();
    void GrabShared(QImage& target, const QRect& rect);
    void GrabPlain(QImage& target, const QRect& rect);
    // Returns the screen's scale; throws AppError when the screen cannot be
    // read.
    qreal GrabNow(QImage& target, ScreenChoice screens, bool includePointer);

    Transport m_transport;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_randrPrimary = false;
    bool m_randrMonitors = false;
    bool m_shm = false;
    Segment* m_segment = nullptr;
    X11PointerSource m_pointer;
};
