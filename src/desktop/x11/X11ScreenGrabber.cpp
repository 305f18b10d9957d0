#include "desktop/x11/X11ScreenGrabber.h"

#include "common/AppError.h"
#include "desktop/x11/X11Connection.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QSysInfo>

#include <atomic>
#include <cstring>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/randr.h>
#include <xcb/shm.h>

namespace {

const char* const kWhat = "截取屏幕";

[[noreturn]] void Fail(const QString& detail) {
    throw AppError(QStringLiteral("%1失败: %2").arg(QString::fromUtf8(kWhat), detail));
}

// Physical pixels per window pixel on the screen that starts at `topLeft`
// (Qt keeps a screen's corner where X puts it): Qt takes it from the
// desktop's Xft.dpi and draws our window with it.
qreal QtScale(QPoint topLeft) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().topLeft() == topLeft)
            return screen->devicePixelRatio();
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

} // namespace

// One shared-memory segment. The grabber holds one reference and every QImage
// wrapping the pixels holds one, so an image handed out stays readable after
// the grabber re-made its segment or was destroyed.
struct X11ScreenGrabber::Segment {
    int shmId = -1;
    uchar* address = nullptr;
    xcb_shm_seg_t xcbId = 0;
    QSize size;
    bool released = false; // its pages were given back
    std::atomic<int> refs{1};

    // 32 bits a pixel, rows without padding.
    static size_t Bytes(QSize size) { return size_t(size.width()) * size_t(size.height()) * 4; }

    static void Release(void* info) {
        auto* segment = static_cast<Segment*>(info);
        if (segment->refs.fetch_sub(1) == 1) {
            shmdt(segment->address);
            delete segment;
        }
    }
};

X11ScreenGrabber::X11ScreenGrabber(Transport transport) : m_transport(transport) {}

X11ScreenGrabber::~X11ScreenGrabber() {
    DropSegment();
}

xcb_connection_t* X11ScreenGrabber::Connect() {
    xcb_connection_t* c = X11Connection::Get(kWhat);
    if (c == m_connection)
        return c;

    // A new connection (first use): what the old one knew no longer holds. The
    // old segment's server side went with its connection.
    if (m_segment) {
        Segment::Release(m_segment);
        m_segment = nullptr;
    }
    m_connection = c;
    m_root = X11Connection::Root(c);

    // Format_RGB32 reads one host-order 32-bit word per pixel.
    const xcb_setup_t* setup = xcb_get_setup(c);
    quint8 depth = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == m_root)
            depth = it.data->root_depth;
    }
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    const quint8 hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian
                                 ? XCB_IMAGE_ORDER_LSB_FIRST
                                 : XCB_IMAGE_ORDER_MSB_FIRST;
    if ((depth != 24 && depth != 32) || bitsPerPixel != 32 ||
        setup->image_byte_order != hostOrder) {
        m_connection = nullptr;
        Fail(QStringLiteral("不支持的屏幕像素格式 (深度 %1, %2 位/像素)")
                 .arg(depth)
                 .arg(bitsPerPixel));
    }

    m_randrPrimary = m_randrMonitors = false;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        XcbReply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        if (version) {
            const quint32 v = version->major_version * 100 + version->minor_version;
            m_randrPrimary = v >= 103;
            m_randrMonitors = v >= 105;
        }
    }

    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    m_shm = m_transport == Transport::Auto && shm && shm->present;
    return c;
}

QRect X11ScreenGrabber::RootRect() {
    // The setup's screen size is the size at connection time; RandR may have
    // changed it since.
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    if (!geometry)
        Fail(QStringLiteral("无法读取根窗口的大小"));
    return QRect(0, 0, geometry->width, geometry->height);
}

QRect X11ScreenGrabber::PrimaryOutputRect() {
    if (!m_randrPrimary)
        return {};
    xcb_connection_t* c = m_connection;
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, m_root), nullptr));
    if (!primary || primary->output == XCB_NONE)
        return {};
    XcbReply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, primary->output, XCB_CURRENT_TIME), nullptr));
    if (!output || output->crtc == XCB_NONE)
        return {};
    XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
        c, xcb_randr_get_crtc_info(c, output->crtc, XCB_CURRENT_TIME), nullptr));
    if (!crtc)
        return {};
    return QRect(crtc->x, crtc->y, crtc->width, crtc->height);
}

QList<X11ScreenGrabber::Monitor> X11ScreenGrabber::Monitors() {
    QList<Monitor> result;
    if (!m_randrMonitors)
        return result;
    xcb_connection_t* c = m_connection;
    XcbReply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, m_root, 1), nullptr));
    if (!monitors)
        return result;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        result.append({QRect(it.data->x, it.data->y, it.data->width, it.data->height),
                       it.data->primary != 0});
    }
    return result;
}

QRect X11ScreenGrabber::PrimaryMonitorRect() {
    QRect first;
    for (const Monitor& monitor : Monitors()) {
        if (monitor.primary)
            return monitor.rect;
        if (first.isEmpty())
            first = monitor.rect;
    }
    return first;
}

std::optional<QPoint> X11ScreenGrabber::PointerPosition() {
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    if (!pointer || !pointer->same_screen)
        return std::nullopt;
    return QPoint(pointer->root_x, pointer->root_y);
}

QRect X11ScreenGrabber::PrimaryRect() {
    Connect();
    const QRect root = RootRect();
    // A rectangle reaching past the root window cannot be read; keep the part
    // that exists.
    for (const QRect& candidate : {PrimaryOutputRect(), PrimaryMonitorRect()}) {
        const QRect onRoot = candidate.intersected(root);
        if (!onRoot.isEmpty())
            return onRoot;
    }
    return root;
}

QRect X11ScreenGrabber::ScreensRect(ScreenChoice screens, QList<QRect>* shown) {
    if (screens == ScreenChoice::Primary) {
        const QRect rect = PrimaryRect();
        if (shown)
            *shown = {rect};
        return rect;
    }
    Connect();
    const QRect root = RootRect();
    QList<QRect> monitors;
    for (const Monitor& monitor : Monitors()) {
        const QRect onRoot = monitor.rect.intersected(root);
        if (!onRoot.isEmpty())
            monitors.append(onRoot);
    }
    QRect rect;
    if (screens == ScreenChoice::All) {
        for (const QRect& monitor : monitors)
            rect |= monitor;
    } else {
        const std::optional<QPoint> pointer = PointerPosition();
        for (const QRect& monitor : monitors) {
            if (pointer && monitor.contains(*pointer)) {
                rect = monitor;
                monitors = {monitor};
                break;
            }
        }
        // Off every monitor (in a gap, or on another X screen): the primary.
        if (rect.isEmpty()) {
            rect = PrimaryRect();
            monitors = {rect};
        }
    }
    if (rect.isEmpty()) {
        // No monitors known: the root window is the one screen.
        rect = root;
        monitors = {root};
    }
    if (shown)
        *shown = monitors;
    return rect;
}

void X11ScreenGrabber::DropSegment() {
    if (!m_segment)
        return;
    // Tell the server only while the connection is the one it was attached on.
    if (m_connection && X11Connection::Available() && X11Connection::Get(kWhat) == m_connection) {
        xcb_shm_detach(m_connection, m_segment->xcbId);
        xcb_flush(m_connection);
    }
    Segment::Release(m_segment);
    m_segment = nullptr;
}

bool X11ScreenGrabber::EnsureSegment(QSize size) {
    if (m_segment && m_segment->size == size)
        return true;
    DropSegment();

    const int shmId = shmget(IPC_PRIVATE, Segment::Bytes(size), IPC_CREAT | 0600);
    if (shmId < 0)
        return false;
    void* address = shmat(shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t xcbId = xcb_generate_id(m_connection);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(
        m_connection, xcb_shm_attach_checked(m_connection, xcbId, static_cast<quint32>(shmId), 0)));
    // Marked for removal at once: it goes away with the last detach, also
    // when the program crashes.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        shmdt(address);
        return false;
    }
    m_segment = new Segment;
    m_segment->shmId = shmId;
    m_segment->address = static_cast<uchar*>(address);
    m_segment->xcbId = xcbId;
    m_segment->size = size;
    return true;
}

void X11ScreenGrabber::GrabShared(QImage& target, const QRect& rect) {
    xcb_generic_error_t* rawError = nullptr;
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        m_connection,
        xcb_shm_get_image(m_connection, m_root, static_cast<qint16>(rect.x()),
                          static_cast<qint16>(rect.y()), static_cast<quint16>(rect.width()),
                          static_cast<quint16>(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          m_segment->xcbId, 0),
        &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    if (!reply)
        Fail(QStringLiteral("X 错误 %1").arg(error ? error->error_code : 0));

    const int stride = rect.width() * 4;
    // Reuse the caller's image when it already wraps this segment; otherwise
    // hand out a new wrapper, which takes one reference of the segment.
    if (target.constBits() == m_segment->address && target.size() == rect.size() &&
        target.format() == QImage::Format_RGB32 && target.bytesPerLine() == stride)
        return;
    m_segment->refs.fetch_add(1);
    target = QImage(m_segment->address, rect.width(), rect.height(), stride, QImage::Format_RGB32,
                    &Segment::Release, m_segment);
}

void X11ScreenGrabber::GrabPlain(QImage& target, const QRect& rect) {
    xcb_generic_error_t* rawError = nullptr;
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                      static_cast<qint16>(rect.x()), static_cast<qint16>(rect.y()),
                      static_cast<quint16>(rect.width()), static_cast<quint16>(rect.height()), ~0u),
        &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    const int stride = rect.width() * 4;
    if (!reply || xcb_get_image_data_length(reply.get()) < stride * rect.height())
        Fail(QStringLiteral("X 错误 %1").arg(error ? error->error_code : 0));

    if (target.size() != rect.size() || target.format() != QImage::Format_RGB32)
        target = QImage(rect.size(), QImage::Format_RGB32);
    if (target.isNull())
        Fail(QStringLiteral("内存不足"));
    const uchar* source = xcb_get_image_data(reply.get());
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(target.scanLine(y), source + y * stride, size_t(stride));
}

void X11ScreenGrabber::Grab(QImage& target, bool includePointer, Done done) {
    GrabScreens(target, ScreenChoice::Primary, includePointer, std::move(done));
}

void X11ScreenGrabber::GrabScreens(QImage& target, ScreenChoice screens, bool includePointer,
                                   Done done) {
    GrabAtOnce(target, includePointer, done,
               [&] { return GrabNow(target, screens, includePointer); });
}

qreal X11ScreenGrabber::GrabNow(QImage& target, ScreenChoice screens, bool includePointer) {
    QList<QRect> shown;
    const QRect rect = ScreensRect(screens, &shown);
    // A segment that cannot be made or attached (no memory, a remote
    // display) sends this and every later shot down the plain road.
    if (m_shm && !EnsureSegment(rect.size()))
        m_shm = false;
    if (m_shm && m_segment->released) {
        // Taking the pages back in one call is much cheaper than a fault for
        // each page while the picture is encoded. Older kernels lack it; the
        // faults then do the same.
        madvise(m_segment->address, Segment::Bytes(m_segment->size), MADV_POPULATE_WRITE);
        m_segment->released = false;
    }
    if (m_shm)
        GrabShared(target, rect);
    else
        GrabPlain(target, rect);
    // Parts of the root window that no monitor shows hold whatever the
    // server left there: black, as on the desk.
    QRegion hidden(rect);
    for (const QRect& monitor : shown)
        hidden -= monitor;
    if (!hidden.isEmpty()) {
        QPainter painter(&target);
        for (const QRect& part : hidden)
            painter.fillRect(part.translated(-rect.topLeft()), Qt::black);
    }
    if (includePointer)
        m_pointer.DrawPointer(target, rect.topLeft());
    return QtScale(rect.topLeft());
}

void X11ScreenGrabber::ReleaseMemory(QImage& target) {
    if (!m_segment || target.constBits() != m_segment->address) {
        // A picture of the plain road is the caller's own memory.
        target = QImage();
    }
    if (!m_segment)
        return;
    // Frees the segment's pages themselves, in the server's mapping as well
    // as ours; the segment stays attached and the next grab fills fresh pages.
    // Whoever still holds an earlier picture of this segment sees zeros.
    if (madvise(m_segment->address, Segment::Bytes(m_segment->size), MADV_REMOVE) == 0)
        m_segment->released = true;
}
