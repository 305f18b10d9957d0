#include "XClient.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xtest.h>

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

} // namespace

XClient::XClient() : m_c(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_c))
        return;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_symbols = xcb_key_symbols_alloc(m_c);
}

XClient::~XClient() {
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_c);
}

bool XClient::Ok() const {
    return !xcb_connection_has_error(m_c) && m_screen && m_symbols;
}

QSize XClient::ScreenSize() const {
    return {m_screen->width_in_pixels, m_screen->height_in_pixels};
}

xcb_atom_t XClient::Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_c, xcb_intern_atom(m_c, 0, static_cast<quint16>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<quint32> XClient::Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    QList<quint32> values;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return values;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        values << data[i];
    return values;
}

QString XClient::Utf8Property(xcb_window_t window, const char* property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, window, Atom(property), Atom("UTF8_STRING"), 0, 4096),
        nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

xcb_window_t XClient::FindWindow(qint64 pid, const QString& title) {
    const QList<quint32> clients =
        Property32(m_screen->root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (const quint32 window : clients) {
        const QList<quint32> owner = Property32(window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (owner.value(0) == quint32(pid) && Utf8Property(window, "_NET_WM_NAME") == title)
            return window;
    }
    return 0;
}

bool XClient::Listed(xcb_window_t window) {
    return Property32(m_screen->root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW).contains(window);
}

bool XClient::Viewable(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

QStringList XClient::NetWmState(xcb_window_t window) {
    QStringList names;
    for (const quint32 atom : Property32(window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr));
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                         xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

xcb_window_t XClient::ActiveWindow() {
    return Property32(m_screen->root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW).value(0);
}

QPoint XClient::Origin(xcb_window_t window) {
    Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        m_c, xcb_translate_coordinates(m_c, window, m_screen->root, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

xcb_keycode_t XClient::Keycode(xcb_keysym_t keysym) {
    Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(m_symbols, keysym));
    return codes ? codes.get()[0] : 0;
}

void XClient::FakeInput(quint8 type, quint8 detail, qint16 x, qint16 y) {
    xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, m_screen->root, x, y, 0);
    Sync();
}

void XClient::PressChord(const QList<xcb_keysym_t>& keys) {
    for (const xcb_keysym_t key : keys)
        FakeInput(XCB_KEY_PRESS, Keycode(key));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        FakeInput(XCB_KEY_RELEASE, Keycode(*it));
}

void XClient::Click(QPoint onScreen) {
    FakeInput(XCB_MOTION_NOTIFY, 0, static_cast<qint16>(onScreen.x()),
              static_cast<qint16>(onScreen.y()));
    FakeInput(XCB_BUTTON_PRESS, 1);
    FakeInput(XCB_BUTTON_RELEASE, 1);
}

void XClient::Wheel(QPoint onScreen, int steps) {
    FakeInput(XCB_MOTION_NOTIFY, 0, static_cast<qint16>(onScreen.x()),
              static_cast<qint16>(onScreen.y()));
    const quint8 button = steps > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(steps); ++i) {
        FakeInput(XCB_BUTTON_PRESS, button);
        FakeInput(XCB_BUTTON_RELEASE, button);
    }
}

void XClient::RequestClose(xcb_window_t window) {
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

void XClient::Sync() {
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}
