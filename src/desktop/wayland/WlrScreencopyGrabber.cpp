#include "desktop/wayland/WlrScreencopyGrabber.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include "desktop/wayland/SwayIpc.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// The clock the compositor stamps its frames with.
qint64 MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString Failure(const QString& detail) {
    return QStringLiteral("截取屏幕失败: %1").arg(detail);
}

// Events we are told about but do not need.
template <typename... Args> void Ignore(void*, Args...) {}

} // namespace

struct WlrScreencopyGrabber::Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    uint32_t name = 0;
    QPoint position;
    QSize mode;
    int refreshMhz = 0;
    bool rotated = false;   // a quarter turn: width and height swap on screen
    int scale = 1;          // the output's scale, a whole number
    QSize logical;          // its size in window pixels, where the desktop says
    QPoint logicalPosition; // its place on the desktop, where the desktop says
    bool placed = false;    // logicalPosition is the desktop's
    QString outputName;     // the desktop's name for it ("HEADLESS-1")

    ~Output() {
        if (xdgOutput)
            zxdg_output_v1_destroy(xdgOutput);
        wl_output_destroy(output);
    }

    QRect Rect() const { return QRect(position, rotated ? mode.transposed() : mode); }
    // Physical pixels per window pixel. The whole-number scale is rounded up
    // where the desktop scales by a fraction (sway's "scale 1.5" says 2);
    // the size in window pixels tells the fraction.
    qreal Scale() const {
        if (logical.width() > 0 && !mode.isEmpty())
            return qreal(Rect().width()) / logical.width();
        return scale;
    }

    static void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                           const char*, const char*, int32_t transform) {
        auto* self = static_cast<Output*>(data);
        self->position = QPoint(x, y);
        self->rotated = transform % 2 == 1; // 90, 270 and their flipped forms
    }
    static void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                       int32_t refresh) {
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            auto* self = static_cast<Output*>(data);
            self->mode = QSize(width, height);
            self->refreshMhz = refresh;
        }
    }
    static void OnScale(void* data, wl_output*, int32_t factor) {
        static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
    }
    static constexpr wl_output_listener kListener = {&OnGeometry,
                                                     &OnMode,
                                                     &Ignore<wl_output*>,
                                                     &OnScale,
                                                     &Ignore<wl_output*, const char*>,
                                                     &Ignore<wl_output*, const char*>};
    static void OnLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        static_cast<Output*>(data)->logical = QSize(width, height);
    }
    static void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        auto* self = static_cast<Output*>(data);
        self->logicalPosition = QPoint(x, y);
        self->placed = true;
    }
    static void OnName(void* data, zxdg_output_v1*, const char* name) {
        static_cast<Output*>(data)->outputName = QString::fromUtf8(name);
    }
    static constexpr zxdg_output_v1_listener kXdgListener = {&OnLogicalPosition, &OnLogicalSize,
                                                             &Ignore<zxdg_output_v1*>, &OnName,
                                                             &Ignore<zxdg_output_v1*, const char*>};

    // Where it lies on the desktop, in window pixels.
    QRect LogicalRect() const {
        const QPoint at = placed ? logicalPosition : position;
        if (!logical.isEmpty())
            return QRect(at, logical);
        const QSize size = Rect().size();
        return QRect(at, QSize(int(std::lround(size.width() / Scale())),
                               int(std::lround(size.height() / Scale()))));
    }

    void WatchLogicalSize(zxdg_output_manager_v1* manager) {
        if (xdgOutput || !manager)
            return;
        xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, output);
        zxdg_output_v1_add_listener(xdgOutput, &kXdgListener, this);
    }
};

// One capture request and what the compositor said about it.
struct WlrScreencopyGrabber::Frame {
    zwlr_screencopy_frame_v1* frame = nullptr;
    bool singleOffer = false; // before version 3: one buffer offer, no buffer_done
    bool described = false;   // every buffer offer has arrived
    bool finished = false;    // ready or failed
    bool failed = false;
    qint64 shownNs = -1; // when the copied frame went on screen, by the compositor
    bool yInvert = false;
    bool shmOffered = false;
    uint32_t format = 0;
    QSize size;
    uint32_t stride = 0;
    qreal scale = 1; // of the output copied

    ~Frame() {
        if (frame)
            zwlr_screencopy_frame_v1_destroy(frame);
    }

    static void OnBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width,
                         uint32_t height, uint32_t stride) {
        auto* self = static_cast<Frame*>(data);
        if (self->singleOffer)
            self->described = true;
        // Both lay a pixel out as Format_RGB32 reads it; the compositor
        // fills the unused byte of ARGB with opaque alpha.
        if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888)
            return;
        if (self->shmOffered && self->format == WL_SHM_FORMAT_XRGB8888)
            return;
        self->shmOffered = true;
        self->format = format;
        self->size = QSize(int(width), int(height));
        self->stride = stride;
    }
    static void OnBufferDone(void* data, zwlr_screencopy_frame_v1*) {
        static_cast<Frame*>(data)->described = true;
    }
    static void OnFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
        static_cast<Frame*>(data)->yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    }
    static void OnReady(void* data, zwlr_screencopy_frame_v1*, uint32_t secondsHigh,
                        uint32_t secondsLow, uint32_t nanoseconds) {
        auto* self = static_cast<Frame*>(data);
        self->finished = true;
        self->shownNs =
            qint64((quint64(secondsHigh) << 32) | secondsLow) * 1000000000 + qint64(nanoseconds);
    }
    static void OnFailed(void* data, zwlr_screencopy_frame_v1*) {
        auto* self = static_cast<Frame*>(data);
        self->finished = self->failed = true;
        self->described = true; // a failure may come instead of the offers
    }
    static constexpr zwlr_screencopy_frame_v1_listener kListener = {
        &OnBuffer,
        &OnFlags,
        &OnReady,
        &OnFailed,
        &Ignore<zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t>,
        &Ignore<zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t>,
        &OnBufferDone};
};

// The shared memory the compositor writes into. The grabber holds one
// reference and every QImage wrapping the pixels holds one, so a picture
// handed out stays readable after the buffer was re-made or the grabber went.
struct WlrScreencopyGrabber::Buffer {
    int fd = -1;
    uchar* address = nullptr;
    size_t bytes = 0;
    wl_buffer* buffer = nullptr;
    QSize size;
    uint32_t stride = 0;
    uint32_t format = 0;
    bool released = false; // its pages were given back
    std::atomic<int> refs{1};

    static void Release(void* info) {
        auto* self = static_cast<Buffer*>(info);
        if (self->refs.fetch_sub(1) == 1) {
            munmap(self->address, self->bytes);
            close(self->fd);
            delete self;
        }
    }
};

bool WlrScreencopyGrabber::Probe() {
    WlrScreencopyGrabber grabber;
    return grabber.Connect().isEmpty();
}

WlrScreencopyGrabber::WlrScreencopyGrabber() = default;

WlrScreencopyGrabber::~WlrScreencopyGrabber() {
    Disconnect();
}

void WlrScreencopyGrabber::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                                    const char* interface, uint32_t version) {
    auto* self = static_cast<WlrScreencopyGrabber*>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->name = name;
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
        wl_output_add_listener(output->output, &Output::kListener, output.get());
        output->WatchLogicalSize(self->m_xdgOutputs);
        self->m_outputs.push_back(std::move(output));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->m_shm) {
        self->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
               !self->m_xdgOutputs) {
        self->m_xdgOutputs = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
        for (auto& output : self->m_outputs)
            output->WatchLogicalSize(self->m_xdgOutputs);
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
               !self->m_manager) {
        self->m_managerVersion = std::min(version, 3u);
        self->m_manager = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, self->m_managerVersion));
    }
}

void WlrScreencopyGrabber::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto& outputs = static_cast<WlrScreencopyGrabber*>(data)->m_outputs;
    for (auto it = outputs.begin(); it != outputs.end(); ++it) {
        if ((*it)->name == name) {
            outputs.erase(it);
            return;
        }
    }
}

QString WlrScreencopyGrabber::Connect() {
    if (m_display && wl_display_get_error(m_display) != 0)
        Disconnect(); // the compositor went away; a new one may be there
    if (m_display)
        return {};

    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return Failure(QStringLiteral("无法连接 Wayland 显示服务器"));
    m_registry = wl_display_get_registry(m_display);
    static constexpr wl_registry_listener kRegistryListener = {&OnGlobal, &OnGlobalRemove};
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    // The first round brings the globals, the second what the outputs say.
    QString error = Roundtrip();
    if (error.isEmpty())
        error = Roundtrip();
    if (error.isEmpty() && !m_manager)
        error = Failure(QStringLiteral("桌面不提供 wlr-screencopy 截屏接口"));
    if (error.isEmpty() && !m_shm)
        error = Failure(QStringLiteral("桌面不提供共享内存 (wl_shm)"));
    if (error.isEmpty() && m_outputs.empty())
        error = Failure(QStringLiteral("没有显示器"));
    if (!error.isEmpty())
        Disconnect();
    return error;
}

void WlrScreencopyGrabber::Disconnect() {
    m_prepared.reset();
    DropBuffer();
    m_outputs.clear();
    if (m_xdgOutputs)
        zxdg_output_manager_v1_destroy(m_xdgOutputs);
    if (m_manager)
        zwlr_screencopy_manager_v1_destroy(m_manager);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
    m_manager = nullptr;
    m_xdgOutputs = nullptr;
    m_shm = nullptr;
    m_registry = nullptr;
    m_display = nullptr;
}

QString WlrScreencopyGrabber::WaitFor(const bool& finished) {
    // wl_display_dispatch would wait for ever on a compositor that hangs.
    QElapsedTimer clock;
    clock.start();
    const int fd = wl_display_get_fd(m_display);
    while (!finished) {
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0)
                break;
        }
        if (finished) {
            wl_display_cancel_read(m_display);
            break;
        }
        wl_display_flush(m_display);
        pollfd wait{fd, POLLIN, 0};
        const int left = kTimeoutMs - int(clock.elapsed());
        const int ready = left > 0 ? poll(&wait, 1, left) : 0;
        if (ready < 0 && errno == EINTR) {
            wl_display_cancel_read(m_display);
            continue;
        }
        if (ready <= 0) {
            wl_display_cancel_read(m_display);
            if (ready == 0)
                return Failure(QStringLiteral("桌面 %1 秒内没有回应").arg(kTimeoutMs / 1000));
            return Failure(QStringLiteral("与 Wayland 显示服务器的连接中断"));
        }
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
            return Failure(QStringLiteral("与 Wayland 显示服务器的连接中断"));
    }
    if (wl_display_get_error(m_display) != 0)
        return Failure(QStringLiteral("与 Wayland 显示服务器的连接中断"));
    return {};
}

QString WlrScreencopyGrabber::Roundtrip() {
    bool done = false;
    wl_callback* callback = wl_display_sync(m_display);
    static constexpr wl_callback_listener kListener = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &kListener, &done);
    const QString error = WaitFor(done);
    wl_callback_destroy(callback);
    return error;
}

WlrScreencopyGrabber::Output* WlrScreencopyGrabber::Primary() {
    for (auto& output : m_outputs) {
        if (output->position.isNull())
            return output.get();
    }
    return m_outputs.empty() ? nullptr : m_outputs.front().get();
}

QRect WlrScreencopyGrabber::PrimaryRect() {
    if (!Connect().isEmpty() || !Roundtrip().isEmpty())
        return {};
    const Output* primary = Primary();
    return primary ? primary->Rect() : QRect();
}

void WlrScreencopyGrabber::DropBuffer() {
    if (!m_buffer)
        return;
    wl_buffer_destroy(m_buffer->buffer);
    Buffer::Release(m_buffer);
    m_buffer = nullptr;
}

QString WlrScreencopyGrabber::EnsureBuffer(const Frame& frame) {
    if (m_buffer && m_buffer->size == frame.size && m_buffer->stride == frame.stride &&
        m_buffer->format == frame.format)
        return {};
    DropBuffer();

    const QString noMemory = Failure(QStringLiteral("无法分配共享内存"));
    const size_t bytes = size_t(frame.stride) * size_t(frame.size.height());
    if (bytes == 0 || bytes > size_t(INT32_MAX))
        return Failure(QStringLiteral("桌面给出的画面大小无效"));
    const int fd = memfd_create("snapvane-screen", MFD_CLOEXEC);
    if (fd < 0)
        return noMemory;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return noMemory;
    }
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        close(fd);
        return noMemory;
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int32_t(bytes));
    m_buffer = new Buffer;
    m_buffer->fd = fd;
    m_buffer->address = static_cast<uchar*>(address);
    m_buffer->bytes = bytes;
    m_buffer->size = frame.size;
    m_buffer->stride = frame.stride;
    m_buffer->format = frame.format;
    m_buffer->buffer = wl_shm_pool_create_buffer(pool, 0, frame.size.width(), frame.size.height(),
                                                 int32_t(frame.stride), frame.format);
    // The buffer keeps the memory; the pool is needed no longer.
    wl_shm_pool_destroy(pool);
    return {};
}

QString WlrScreencopyGrabber::Refresh() {
    QString error = Connect();
    // Outputs come and go between shots; take their news first.
    if (error.isEmpty())
        error = Roundtrip();
    return error;
}

WlrScreencopyGrabber::Output* WlrScreencopyGrabber::Find(uint32_t name) {
    for (auto& output : m_outputs) {
        if (output->name == name)
            return output.get();
    }
    return nullptr;
}

QString WlrScreencopyGrabber::Request(Frame& frame, bool includePointer, uint32_t outputName) {
    QString error = Refresh();
    if (!error.isEmpty())
        return error;
    Output* output = outputName ? Find(outputName) : Primary();
    if (!output)
        return Failure(QStringLiteral("没有显示器"));

    frame.frame = zwlr_screencopy_manager_v1_capture_output(m_manager, includePointer ? 1 : 0,
                                                            output->output);
    frame.scale = output->Scale();
    zwlr_screencopy_frame_v1_add_listener(frame.frame, &Frame::kListener, &frame);
    frame.singleOffer = m_managerVersion < 3;
    if (!(error = WaitFor(frame.described)).isEmpty())
        return error;
    if (frame.failed)
        return Failure(QStringLiteral("桌面拒绝了截屏请求"));
    if (!frame.shmOffered)
        return Failure(QStringLiteral("桌面没有提供可用的像素格式"));
    if (frame.stride < uint32_t(frame.size.width()) * 4 || frame.size.isEmpty())
        return Failure(QStringLiteral("桌面给出的画面大小无效"));
    if (!(error = EnsureBuffer(frame)).isEmpty())
        return error;

    if (m_buffer->released) {
        // Taking the pages back in one call is cheaper than a fault for each
        // page while the compositor writes; older kernels fault instead.
        madvise(m_buffer->address, m_buffer->bytes, MADV_POPULATE_WRITE);
        m_buffer->released = false;
    }
    zwlr_screencopy_frame_v1_copy(frame.frame, m_buffer->buffer);
    wl_display_flush(m_display);
    return {};
}

QString WlrScreencopyGrabber::Collect(Frame& frame, QImage& target, qreal& scale) {
    QString error = WaitFor(frame.finished);
    if (!error.isEmpty())
        return error;
    if (frame.failed)
        return Failure(QStringLiteral("桌面拒绝了截屏请求"));
    scale = frame.scale;

    uchar* pixels = m_buffer->address;
    const int stride = int(m_buffer->stride);
    if (frame.yInvert) {
        const int rowBytes = m_buffer->size.width() * 4;
        for (int top = 0, bottom = m_buffer->size.height() - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels + top * stride, pixels + top * stride + rowBytes,
                             pixels + bottom * stride);
    }
    // Reuse the caller's image when it already wraps this buffer; otherwise
    // hand out a new wrapper, which takes one reference of the buffer.
    if (target.constBits() == pixels && target.size() == m_buffer->size &&
        target.format() == QImage::Format_RGB32 && target.bytesPerLine() == stride)
        return {};
    m_buffer->refs.fetch_add(1);
    target = QImage(pixels, m_buffer->size.width(), m_buffer->size.height(), stride,
                    QImage::Format_RGB32, &Buffer::Release, m_buffer);
    return {};
}

QString WlrScreencopyGrabber::Capture(QImage& target, bool includePointer, qreal& scale,
                                      uint32_t outputName) {
    const qint64 askedNs = MonotonicNs();
    std::unique_ptr<Frame> frame = std::move(m_prepared);
    // Prepared is the primary output only.
    if (frame && (outputName != 0 || m_preparedPointer != includePointer ||
                  wl_display_get_error(m_display) != 0))
        frame.reset();
    if (frame) {
        // The early request's frame comes no later than a new request's.
        const QString error = WaitFor(frame->finished);
        if (!error.isEmpty())
            return error;
        if (frame->failed || !ShowsMoment(*frame, m_preparedNs, askedNs))
            frame.reset();
    }
    if (!frame) {
        frame = std::make_unique<Frame>();
        const QString error = Request(*frame, includePointer, outputName);
        if (!error.isEmpty())
            return error;
    }
    return Collect(*frame, target, scale);
}

bool WlrScreencopyGrabber::ShowsMoment(const Frame& frame, qint64 requestedNs, qint64 momentNs) {
    const qint64 periodNs = PeriodUs() * 1000;
    if (periodNs <= 0)
        return false;
    // Frames go on screen one refresh period apart, give or take the time
    // the compositor takes to draw each: one shown less than three quarters
    // of a period before the moment is the one on screen at that moment. The
    // compositor's stamp says when it was shown; where the stamp cannot be
    // right (before the request, or in the future) the request's own time,
    // which comes before the frame, stands in for it.
    qint64 shownNs = requestedNs;
    if (frame.shownNs >= requestedNs && frame.shownNs <= MonotonicNs())
        shownNs = frame.shownNs;
    return shownNs > momentNs - periodNs * 3 / 4;
}

qint64 WlrScreencopyGrabber::PeriodUs() {
    const Output* primary = m_display ? Primary() : nullptr;
    if (!primary)
        return 0;
    // An output that does not know its rate says 0 (sway's headless one
    // since 1.10); it is drawn at most as often as a 60 Hz screen.
    constexpr int kUnknownRateMhz = 60000;
    const int mhz = primary->refreshMhz > 0 ? primary->refreshMhz : kUnknownRateMhz;
    return qint64(1000000000) / mhz;
}

int WlrScreencopyGrabber::PrepareLeadMs() {
    if (!Connect().isEmpty())
        return 0;
    // As far ahead as a frame may be shown and still be the screen of the
    // grab's moment (see ShowsMoment): it is mostly there when the grab comes.
    return int(PeriodUs() * 3 / 4 / 1000);
}

void WlrScreencopyGrabber::Prepare(bool includePointer) {
    m_prepared.reset();
    auto frame = std::make_unique<Frame>();
    // Taken before the request: no frame it brings can be older.
    const qint64 requestedNs = MonotonicNs();
    // A failure here is met again, and told, by the grab itself.
    if (!Request(*frame, includePointer).isEmpty())
        return;
    m_prepared = std::move(frame);
    m_preparedPointer = includePointer;
    m_preparedNs = requestedNs;
}

QString WlrScreencopyGrabber::CaptureAll(QImage& target, bool includePointer, qreal& scale) {
    QString error = Refresh();
    if (!error.isEmpty())
        return error;
    if (m_outputs.size() == 1)
        return Capture(target, includePointer, scale, m_outputs.front()->name);
    if (m_outputs.empty())
        return Failure(QStringLiteral("没有显示器"));

    // The desktop's layout in window pixels, drawn at the density of its
    // densest output: every output's pixels as they are when all share one.
    struct Place {
        uint32_t name;
        QRect logical;
    };
    std::vector<Place> places;
    QRect desktop;
    qreal density = 0;
    for (const auto& output : m_outputs) {
        places.push_back({output->name, output->LogicalRect()});
        desktop |= places.back().logical;
        density = std::max(density, output->Scale());
    }
    const auto physical = [&](int v) { return int(std::lround(v * density)); };
    const QSize size(physical(desktop.width()), physical(desktop.height()));
    if (size.isEmpty())
        return Failure(QStringLiteral("桌面给出的画面大小无效"));
    // The picture is ours, not the compositor's buffer, which each output
    // is copied through in turn.
    if (target.size() != size || target.format() != QImage::Format_RGB32 ||
        (m_buffer && target.constBits() == m_buffer->address))
        target = QImage(size, QImage::Format_RGB32);
    if (target.isNull())
        return Failure(QStringLiteral("内存不足"));
    target.fill(Qt::black);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Place& place : places) {
        QImage part;
        qreal partScale = 1;
        error = Capture(part, includePointer, partScale, place.name);
        if (!error.isEmpty())
            return error;
        const QRect to(physical(place.logical.x() - desktop.x()),
                       physical(place.logical.y() - desktop.y()), physical(place.logical.width()),
                       physical(place.logical.height()));
        if (part.size() == to.size())
            painter.drawImage(to.topLeft(), part);
        else
            painter.drawImage(to, part);
    }
    scale = density;
    return {};
}

QString WlrScreencopyGrabber::CaptureUnderPointer(QImage& target, bool includePointer,
                                                  qreal& scale) {
    QString error = Refresh();
    if (!error.isEmpty())
        return error;
    // One screen is the pointer's wherever the desktop keeps it.
    if (m_outputs.size() == 1)
        return Capture(target, includePointer, scale, m_outputs.front()->name);
    if (!SwayIpc::Available())
        return CannotTake(ScreenChoice::UnderPointer);
    const QString focused = SwayIpc::FocusedOutput(&error);
    if (focused.isEmpty())
        return Failure(error);
    for (const auto& output : m_outputs) {
        if (output->outputName == focused)
            return Capture(target, includePointer, scale, output->name);
    }
    return Failure(QStringLiteral("找不到屏幕 %1").arg(focused));
}

QString WlrScreencopyGrabber::CannotTake(ScreenChoice screens) const {
    if (screens != ScreenChoice::UnderPointer || SwayIpc::Available())
        return {};
    return Failure(QStringLiteral(
        "此桌面不告诉程序鼠标在哪个屏幕上 (在 wlroots 桌面中只有 sway 告知当前屏幕)"));
}

void WlrScreencopyGrabber::Grab(QImage& target, bool includePointer, Done done) {
    GrabScreens(target, ScreenChoice::Primary, includePointer, std::move(done));
}

void WlrScreencopyGrabber::GrabScreens(QImage& target, ScreenChoice screens, bool includePointer,
                                       Done done) {
    Result result;
    switch (screens) {
    case ScreenChoice::Primary:
        result.error = Capture(target, includePointer, result.scale);
        break;
    case ScreenChoice::All:
        result.error = CaptureAll(target, includePointer, result.scale);
        break;
    case ScreenChoice::UnderPointer:
        result.error = CaptureUnderPointer(target, includePointer, result.scale);
        result.lasting = !result.error.isEmpty() && !CannotTake(screens).isEmpty();
        break;
    }
    if (result.error.isEmpty()) {
        result.image = &target;
        // The compositor draws its pointer when it has one on this output.
        result.pointerDrawn = includePointer;
    }
    done(result);
}

void WlrScreencopyGrabber::ReleaseMemory(QImage& target) {
    m_prepared.reset();
    if (!m_buffer || target.constBits() != m_buffer->address)
        target = QImage();
    if (!m_buffer)
        return;
    // Frees the pages themselves, in the compositor's mapping as well as
    // ours; the buffer stays and the next grab fills fresh pages. Whoever
    // still holds an earlier picture of it sees zeros.
    if (madvise(m_buffer->address, m_buffer->bytes, MADV_REMOVE) == 0)
        m_buffer->released = true;
}
