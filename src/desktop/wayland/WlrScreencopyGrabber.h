#pragma once

#include "desktop/ScreenGrabber.h"

#include <QString>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;

// The primary screen (or the screens chosen) copied by a wlroots desktop (sway and its kin) through
// wlr-screencopy, over a Wayland connection of our own: it works whatever
// platform plugin Qt chose, XWayland included. The compositor writes straight
// into one shared-memory buffer that the returned QImage wraps without a copy;
// the buffer is made once per size and reused. The grab is finished before
// Grab returns. Primary is the output at 0,0, else the first one announced.
//
// The compositor copies at its next frame, up to one refresh period after
// the request. A scheduled grab is asked for ahead (Prepare): a frame shown
// less than one period before the grab is the one the screen shows at the
// moment of the grab, since no newer frame can come in between, and it is
// usually there already when the grab is asked for.
class WlrScreencopyGrabber final : public ScreenGrabber {
public:
    // How long a silent compositor is waited for.
    static constexpr int kTimeoutMs = 5000;

    // Whether the desktop offers wlr-screencopy and an output to copy.
    static bool Probe();

    WlrScreencopyGrabber();
    ~WlrScreencopyGrabber() override;
    WlrScreencopyGrabber(const WlrScreencopyGrabber&) = delete;
    WlrScreencopyGrabber& operator=(const WlrScreencopyGrabber&) = delete;

    QRect PrimaryRect() override;
    bool CanIncludePointer() const override { return true; }
    void Grab(QImage& target, bool includePointer, Done done) override;
    // All: every output copied in turn and laid out by its place on the
    // desktop. UnderPointer: sway's focused output (see SwayIpc); other
    // wlroots desktops do not tell.
    void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer, Done done) override;
    QString CannotTake(ScreenChoice screens) const override;
    int PrepareLeadMs() override;
    void Prepare(bool includePointer) override;
    void ReleaseMemory(QImage& target) override;

private:
    struct Output;
    struct Frame;
    struct Buffer;

    // Each returns an error in words for the user, empty on success.
    QString Connect();
    QString Roundtrip();
    QString WaitFor(const bool& finished);
    // Connects when needed and takes the outputs' news.
    QString Refresh();
    // The output of that registry name; null when it is gone.
    Output* Find(uint32_t name);
    // `scale` becomes the copied output's scale. `outputName`: the registry
    // name of the output to copy; 0 for the primary.
    QString Capture(QImage& target, bool includePointer, qreal& scale, uint32_t outputName = 0);
    QString CaptureAll(QImage& target, bool includePointer, qreal& scale);
    QString CaptureUnderPointer(QImage& target, bool includePointer, qreal& scale);
    // The two halves of a capture: the request, and waiting for its pixels.
    QString Request(Frame& frame, bool includePointer, uint32_t outputName = 0);
    QString Collect(Frame& frame, QImage& target, qreal& scale);
    // The primary output's refresh period in microseconds; 0 when unknown.
    qint64 PeriodUs();
    // Whether `frame`, asked for at `requestedNs`, shows the screen as it is
    // at `momentNs` (CLOCK_MONOTONIC).
    bool ShowsMoment(const Frame& frame, qint64 requestedNs, qint64 momentNs);
    QString EnsureBuffer(const Frame& frame);
    void DropBuffer();
    void Disconnect();
    Output* Primary();

    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_screencopy_manager_v1* m_manager = nullptr;
    uint32_t m_managerVersion = 0;
    zxdg_output_manager_v1* m_xdgOutputs = nullptr;
    std::vector<std::unique_ptr<Output>> m_outputs;
    Buffer* m_buffer = nullptr;
    // A request made ahead by Prepare, and when and for what it was made.
    std::unique_ptr<Frame> m_prepared;
    bool m_preparedPointer = false;
    qint64 m_preparedNs = 0;
};
