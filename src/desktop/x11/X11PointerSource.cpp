#include "desktop/x11/X11PointerSource.h"

#include "desktop/x11/X11Connection.h"

#include <QPainter>

#include <xcb/xfixes.h>

void X11PointerSource::DrawPointer(QImage& shot, QPoint origin) {
    xcb_connection_t* c = X11Connection::Get("绘制鼠标指针");
    if (c != m_connection) {
        // The server answers GetCursorImage only after the client has told it
        // which XFixes version it speaks.
        m_connection = c;
        m_xfixes = false;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (ext && ext->present) {
            XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
                c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
                nullptr));
            m_xfixes = version && version->major_version >= 1;
        }
    }
    if (!m_xfixes || shot.isNull())
        return;

    XcbReply<xcb_xfixes_get_cursor_image_reply_t> cursor(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!cursor || cursor->width == 0 || cursor->height == 0)
        return;
    const QPoint topLeft = QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot) - origin;
    if (!QRect(topLeft, QSize(cursor->width, cursor->height)).intersects(shot.rect()))
        return;

    const QImage image(
        reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(cursor.get())),
        cursor->width, cursor->height, cursor->width * 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shot);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(topLeft, image);
}
