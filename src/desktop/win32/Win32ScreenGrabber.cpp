#include "desktop/win32/Win32ScreenGrabber.h"

#include "common/AppError.h"

#include <QList>
#include <QRegion>

#include <atomic>
#include <shellscalingapi.h>

namespace {

[[noreturn]] void Fail(const QString& detail) {
    throw AppError(QStringLiteral("截屏失败: %1").arg(detail));
}

// The monitor's density as Windows gives it, per monitor: physical pixels
// per window pixel, 1 at 96 dots per inch.
qreal MonitorScale(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || !dpiY)
        return 1.0;
    return dpiY / 96.0;
}

HMONITOR PrimaryMonitor() {
    // The primary monitor holds the desktop's origin.
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

QRect MonitorRect(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return {};
    const RECT& r = info.rcMonitor;
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// Every monitor's rectangle on the virtual screen.
QList<QRect> MonitorRects() {
    QList<QRect> rects;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            const QRect rect = MonitorRect(monitor);
            if (!rect.isEmpty())
                reinterpret_cast<QList<QRect>*>(data)->append(rect);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&rects));
    return rects;
}

} // namespace

// One DIB section selected into a memory DC. The grabber holds one reference
// and every QImage wrapping the pixels holds one, so a picture handed out
// stays readable after the grabber made a new section.
struct Win32ScreenGrabber::Section {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    uchar* bits = nullptr;
    QSize size;
    std::atomic<int> refs{1};

    static void Release(void* info) {
        auto* section = static_cast<Section*>(info);
        if (section->refs.fetch_sub(1) == 1) {
            SelectObject(section->dc, section->oldBitmap);
            DeleteDC(section->dc);
            DeleteObject(section->bitmap);
            delete section;
        }
    }
};

Win32ScreenGrabber::~Win32ScreenGrabber() {
    DropSection();
}

QRect Win32ScreenGrabber::PrimaryRect() {
    return MonitorRect(PrimaryMonitor());
}

void Win32ScreenGrabber::DropSection() {
    if (m_section) {
        Section::Release(m_section);
        m_section = nullptr;
    }
}

void Win32ScreenGrabber::EnsureSection(QSize size) {
    if (m_section && m_section->size == size)
        return;
    DropSection();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width();
    info.bmiHeader.biHeight = -size.height(); // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        Fail(QStringLiteral("内存不足"));
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        Fail(QStringLiteral("无法创建设备上下文"));
    }
    m_section = new Section;
    m_section->dc = dc;
    m_section->bitmap = bitmap;
    m_section->oldBitmap = SelectObject(dc, bitmap);
    m_section->bits = static_cast<uchar*>(bits);
    m_section->size = size;
}

void Win32ScreenGrabber::Grab(QImage& target, bool includePointer, Done done) {
    GrabScreens(target, ScreenChoice::Primary, includePointer, std::move(done));
}

void Win32ScreenGrabber::GrabScreens(QImage& target, ScreenChoice screens, bool includePointer,
                                     Done done) {
    GrabAtOnce(target, includePointer, done,
               [&] { return GrabNow(target, screens, includePointer); });
}

qreal Win32ScreenGrabber::GrabNow(QImage& target, ScreenChoice screens, bool includePointer) {
    HMONITOR monitor = PrimaryMonitor();
    if (screens == ScreenChoice::UnderPointer) {
        POINT cursor{};
        // Off every monitor, or no cursor at all: the primary.
        if (GetCursorPos(&cursor)) {
            if (const HMONITOR under = MonitorFromPoint(cursor, MONITOR_DEFAULTTONULL))
                monitor = under;
        }
    }
    QRect rect = MonitorRect(monitor);
    QRegion hidden;
    if (screens == ScreenChoice::All) {
        const QList<QRect> monitors = MonitorRects();
        for (const QRect& each : monitors)
            rect |= each;
        hidden = QRegion(rect);
        for (const QRect& each : monitors)
            hidden -= each;
    }
    if (rect.isEmpty())
        Fail(QStringLiteral("找不到主显示器"));
    EnsureSection(rect.size());
    const HDC screen = GetDC(nullptr);
    if (!screen)
        Fail(QStringLiteral("无法读取屏幕"));
    // CAPTUREBLT: layered (translucent) windows are part of what the user sees.
    const bool copied = BitBlt(m_section->dc, 0, 0, rect.width(), rect.height(), screen,
                               rect.left(), rect.top(), SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    if (!copied)
        Fail(QStringLiteral("BitBlt 出错 %1").arg(GetLastError()));
    // The virtual screen between monitors is black, whatever a driver
    // leaves there.
    for (const QRect& part : hidden) {
        const QRect at = part.translated(-rect.topLeft());
        PatBlt(m_section->dc, at.x(), at.y(), at.width(), at.height(), BLACKNESS);
    }
    if (includePointer)
        DrawPointer(rect);
    // The pixels are read by the CPU next.
    GdiFlush();

    const int stride = rect.width() * 4;
    if (target.constBits() != m_section->bits || target.size() != rect.size() ||
        target.format() != QImage::Format_RGB32 || target.bytesPerLine() != stride) {
        m_section->refs.fetch_add(1);
        target = QImage(m_section->bits, rect.width(), rect.height(), stride, QImage::Format_RGB32,
                        &Section::Release, m_section);
    }
    return MonitorScale(monitor);
}

void Win32ScreenGrabber::DrawPointer(const QRect& rect) {
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    if (!GetCursorInfo(&cursor) || !(cursor.flags & CURSOR_SHOWING) || !cursor.hCursor)
        return;
    if (cursor.hCursor != m_cursor) {
        ICONINFO icon{};
        if (!GetIconInfo(cursor.hCursor, &icon))
            return;
        if (icon.hbmMask)
            DeleteObject(icon.hbmMask);
        if (icon.hbmColor)
            DeleteObject(icon.hbmColor);
        m_cursor = cursor.hCursor;
        m_hotSpot = POINT{LONG(icon.xHotspot), LONG(icon.yHotspot)};
    }
    DrawIconEx(m_section->dc, cursor.ptScreenPos.x - m_hotSpot.x - rect.left(),
               cursor.ptScreenPos.y - m_hotSpot.y - rect.top(), cursor.hCursor, 0, 0, 0, nullptr,
               DI_NORMAL);
}

void Win32ScreenGrabber::ReleaseMemory(QImage& target) {
    // The section goes once the caller's picture lets it go; the next grab
    // makes a new one.
    target = QImage();
    DropSection();
}
