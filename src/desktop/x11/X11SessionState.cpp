#include "desktop/x11/X11SessionState.h"

#include "desktop/x11/X11Connection.h"

#include <QCoreApplication>

#include <xcb/screensaver.h>

namespace {

const char* const kWhat = "会话状态";

} // namespace

X11SessionState::X11SessionState(QObject* parent)
    : SessionState(parent), m_idle([this] { return IdleMs(); }) {
    connect(&m_dbus, &DBusSessionLock::Changed, this, [this] { Report(); });
    connect(&m_idle, &PolledIdle::Changed, this, &SessionState::IdleChanged);
}

X11SessionState::~X11SessionState() {
    // The server forgets our interest with the connection; only a live one
    // is told.
    if (m_watchingLock && X11Connection::Available())
        WatchLock(false);
}

int X11SessionState::Extension() {
    if (m_firstEvent != -2)
        return m_firstEvent;
    m_firstEvent = -1;
    if (!X11Connection::Available())
        return m_firstEvent;
    xcb_connection_t* c = X11Connection::Get(kWhat);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (ext && ext->present)
        m_firstEvent = ext->first_event;
    return m_firstEvent;
}

SessionState::Support X11SessionState::LockSupport() {
    const Support dbus = m_dbus.Sources();
    if (Extension() < 0)
        return dbus;
    QString note = QStringLiteral("屏幕保护状态来自 X 服务器");
    if (dbus.available)
        note += QStringLiteral("; ") + dbus.note;
    return {true, note};
}

SessionState::Support X11SessionState::IdleSupport() {
    if (Extension() < 0)
        return {false,
                QStringLiteral("X 服务器没有屏幕保护扩展 (MIT-SCREEN-SAVER)，无法得知空闲时间")};
    return {true, QStringLiteral("空闲时间来自 X 服务器")};
}

bool X11SessionState::ScreensaverOn() {
    if (Extension() < 0)
        return false;
    xcb_connection_t* c = X11Connection::Get(kWhat);
    XcbReply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
        c, xcb_screensaver_query_info(c, X11Connection::Root(c)), nullptr));
    if (info)
        m_saverOn = info->state == XCB_SCREENSAVER_STATE_ON;
    return m_saverOn;
}

qint64 X11SessionState::IdleMs() {
    if (Extension() < 0)
        return -1;
    xcb_connection_t* c = X11Connection::Get(kWhat);
    XcbReply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
        c, xcb_screensaver_query_info(c, X11Connection::Root(c)), nullptr));
    return info ? qint64(info->ms_since_user_input) : -1;
}

void X11SessionState::WatchLock(bool on) {
    if (on == m_watchingLock)
        return;
    m_watchingLock = on;
    if (Extension() >= 0) {
        // The server tells when its screensaver starts and ends.
        xcb_connection_t* c = X11Connection::Get(kWhat);
        xcb_screensaver_select_input(c, X11Connection::Root(c),
                                     on ? XCB_SCREENSAVER_EVENT_NOTIFY_MASK : 0);
        xcb_flush(c);
        if (on)
            QCoreApplication::instance()->installNativeEventFilter(this);
        else
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    if (on) {
        m_dbus.Start();
        m_reported = Locked();
    } else {
        m_dbus.Stop();
    }
}

bool X11SessionState::Locked() {
    const bool saver = ScreensaverOn();
    // Both are asked every time: the state of each is fresh for the grab.
    const bool dbus = m_dbus.Locked();
    return saver || dbus;
}

void X11SessionState::Report() {
    if (!m_watchingLock)
        return;
    const bool locked = m_saverOn || m_dbus.LastKnown();
    if (locked != m_reported) {
        m_reported = locked;
        emit LockedChanged(locked);
    }
}

void X11SessionState::WatchIdle(qint64 ms) {
    m_idle.Watch(ms);
}

bool X11SessionState::Idle() const {
    return m_idle.Idle();
}

bool X11SessionState::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || m_firstEvent < 0)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_SCREENSAVER_NOTIFY)
        return false;
    auto* notify = reinterpret_cast<xcb_screensaver_notify_event_t*>(event);
    m_saverOn = notify->state == XCB_SCREENSAVER_STATE_ON;
    Report();
    return false;
}
