#include "support/XTestClient.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

const char* PlatformMismatch(const char* offscreenOnly) {
    const bool offscreenTest = qstrcmp(QTest::currentTestFunction(), offscreenOnly) == 0;
    if (offscreenTest == OnX11())
        return offscreenTest ? "runs without X11" : "needs an X server (xcb)";
    return nullptr;
}

XTestClient::XTestClient() : m_c(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_c))
        return;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_symbols = xcb_key_symbols_alloc(m_c);
}

XTestClient::~XTestClient() {
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_c);
}

bool XTestClient::Ok() const {
    return !xcb_connection_has_error(m_c) && m_screen && m_symbols;
}

xcb_window_t XTestClient::Root() const {
    return m_screen->root;
}

QSize XTestClient::ScreenSize() const {
    return {m_screen->width_in_pixels, m_screen->height_in_pixels};
}

void XTestClient::Sync() {
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

xcb_window_t XTestClient::Paint(const QRect& rect, quint32 rgb) {
    const xcb_window_t w = xcb_generate_id(m_c);
    const quint32 values[] = {rgb, 1};
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_screen->root, static_cast<qint16>(rect.x()),
                      static_cast<qint16>(rect.y()), static_cast<quint16>(rect.width()),
                      static_cast<quint16>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      m_screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_c, w);
    Sync();
    return w;
}

void XTestClient::Recolour(xcb_window_t window, quint32 rgb) {
    xcb_change_window_attributes(m_c, window, XCB_CW_BACK_PIXEL, &rgb);
    xcb_clear_area(m_c, 0, window, 0, 0, 0, 0);
    Sync();
}

xcb_window_t XTestClient::Show(const QImage& picture, QPoint at) {
    const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
    xcb_create_pixmap(m_c, m_screen->root_depth, pixmap, m_screen->root,
                      static_cast<quint16>(picture.width()),
                      static_cast<quint16>(picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(m_c);
    xcb_create_gc(m_c, gc, pixmap, 0, nullptr);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int strip = 32; // rows per request, well below the request size limit
    for (int y = 0; y < rgb.height(); y += strip) {
        const int rows = std::min(strip, rgb.height() - y);
        xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<quint16>(rgb.width()),
                      static_cast<quint16>(rows), 0, static_cast<qint16>(y), 0,
                      m_screen->root_depth, static_cast<quint32>(rgb.bytesPerLine() * rows),
                      rgb.constScanLine(y));
    }
    xcb_free_gc(m_c, gc);

    const xcb_window_t w = xcb_generate_id(m_c);
    const quint32 values[] = {pixmap, 1};
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_screen->root, static_cast<qint16>(at.x()),
                      static_cast<qint16>(at.y()), static_cast<quint16>(picture.width()),
                      static_cast<quint16>(picture.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      m_screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_c, w);
    xcb_free_pixmap(m_c, pixmap);
    Sync();
    return w;
}

void XTestClient::WarpPointer(QPoint onScreen) {
    xcb_warp_pointer(m_c, XCB_NONE, m_screen->root, 0, 0, 0, 0, static_cast<qint16>(onScreen.x()),
                     static_cast<qint16>(onScreen.y()));
    Sync();
}

QImage XTestClient::Cursor(QPoint* topLeft) {
    std::free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 4, 0), nullptr));
    XReply<xcb_xfixes_get_cursor_image_reply_t> r(
        xcb_xfixes_get_cursor_image_reply(m_c, xcb_xfixes_get_cursor_image(m_c), nullptr));
    if (!r)
        return {};
    *topLeft = QPoint(r->x - r->xhot, r->y - r->yhot);
    return QImage(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(r.get())),
                  r->width, r->height, r->width * 4, QImage::Format_ARGB32_Premultiplied)
        .copy();
}

void XTestClient::Click(QPoint onScreen) {
    FakeInput(XCB_MOTION_NOTIFY, 0, onScreen);
    FakeInput(XCB_BUTTON_PRESS, 1);
    FakeInput(XCB_BUTTON_RELEASE, 1);
}

void XTestClient::Wheel(QPoint onScreen, int steps) {
    FakeInput(XCB_MOTION_NOTIFY, 0, onScreen);
    const quint8 button = steps > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(steps); ++i) {
        FakeInput(XCB_BUTTON_PRESS, button);
        FakeInput(XCB_BUTTON_RELEASE, button);
    }
}

void XTestClient::Key(xcb_keysym_t keysym, bool down) {
    FakeInput(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Keycode(keysym));
}

void XTestClient::Tap(xcb_keysym_t keysym) {
    Key(keysym, true);
    Key(keysym, false);
}

void XTestClient::PressChord(const QList<xcb_keysym_t>& keys) {
    for (const xcb_keysym_t key : keys)
        Key(key, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        Key(*it, false);
}

bool XTestClient::GrabKey(quint16 modifiers, xcb_keysym_t keysym) {
    XReply<xcb_generic_error_t> error(xcb_request_check(
        m_c, xcb_grab_key_checked(m_c, 1, m_screen->root, modifiers, Keycode(keysym),
                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return !error;
}

void XTestClient::UngrabKey(quint16 modifiers, xcb_keysym_t keysym) {
    xcb_ungrab_key(m_c, Keycode(keysym), m_screen->root, modifiers);
    Sync();
}

bool XTestClient::CanTakeAll(quint16 modifiers, xcb_keysym_t keysym) {
    SyncQtConnection();
    bool all = true;
    for (const quint16 locks : kLocks) {
        const auto mask = static_cast<quint16>(modifiers | locks);
        if (GrabKey(mask, keysym))
            UngrabKey(mask, keysym);
        else
            all = false;
    }
    return all;
}

xcb_window_t XTestClient::FindWindow(qint64 pid, const QString& title) {
    const QList<quint32> clients =
        Property32(m_screen->root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (const quint32 window : clients) {
        const QList<quint32> owner = Property32(window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (owner.value(0) == quint32(pid) && Utf8Property(window, "_NET_WM_NAME") == title)
            return window;
    }
    return 0;
}

bool XTestClient::Listed(xcb_window_t window) {
    return Property32(m_screen->root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW).contains(window);
}

QList<xcb_window_t> XTestClient::Stacking() {
    return Property32(m_screen->root, Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

bool XTestClient::Viewable(xcb_window_t window) {
    XReply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

QStringList XTestClient::NetWmState(xcb_window_t window) {
    QStringList names;
    for (const quint32 atom : Property32(window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        XReply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr));
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                         xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

bool XTestClient::Hidden(xcb_window_t window) {
    return Property32(window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM)
        .contains(Atom("_NET_WM_STATE_HIDDEN"));
}

xcb_window_t XTestClient::ActiveWindow() {
    return Property32(m_screen->root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW).value(0);
}

QPoint XTestClient::Origin(xcb_window_t window) {
    XReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        m_c, xcb_translate_coordinates(m_c, window, m_screen->root, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

void XTestClient::RequestClose(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    Sync();
}

void XTestClient::Iconify(xcb_window_t window) {
    constexpr quint32 kIconicState = 3;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_CHANGE_STATE");
    event.data.data32[0] = kIconicState;
    xcb_send_event(m_c, 0, m_screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    Sync();
}

xcb_atom_t XTestClient::Atom(const char* name) {
    XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_c, xcb_intern_atom(m_c, 0, static_cast<quint16>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<quint32> XTestClient::Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    QList<quint32> values;
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return values;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        values << data[i];
    return values;
}

QString XTestClient::Utf8Property(xcb_window_t window, const char* property) {
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, window, Atom(property), Atom("UTF8_STRING"), 0, 4096),
        nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

xcb_keycode_t XTestClient::Keycode(xcb_keysym_t keysym) {
    XReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(m_symbols, keysym));
    return codes ? codes.get()[0] : 0;
}

void XTestClient::FakeInput(quint8 type, quint8 detail, QPoint at) {
    xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, m_screen->root,
                        static_cast<qint16>(at.x()), static_cast<qint16>(at.y()), 0);
    Sync();
}

void SyncQtConnection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return;
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool Xset(const QStringList& arguments) {
    QProcess xset;
    xset.start(QStringLiteral("xset"), arguments);
    return xset.waitForFinished(10000) && xset.exitStatus() == QProcess::NormalExit &&
           xset.exitCode() == 0;
}
