#include "desktop/wayland/OwnWaylandConnection.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

OwnWaylandConnection::OwnWaylandConnection() = default;

OwnWaylandConnection::~OwnWaylandConnection() {
    m_notifier.reset();
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

void OwnWaylandConnection::OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                                    uint32_t version) {
    static_cast<OwnWaylandConnection*>(data)->m_globals.push_back({name, interface, version});
}

void OwnWaylandConnection::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto& globals = static_cast<OwnWaylandConnection*>(data)->m_globals;
    globals.erase(std::remove_if(globals.begin(), globals.end(),
                                 [name](const Global& g) { return g.name == name; }),
                  globals.end());
}

bool OwnWaylandConnection::Open() {
    if (m_display)
        return wl_display_get_error(m_display) == 0;
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return false;
    static const wl_registry_listener listener = {&OnGlobal, &OnGlobalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    if (!Roundtrip())
        return false;
    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &OwnWaylandConnection::OnReadable);
    return true;
}

bool OwnWaylandConnection::Offers(const char* interface) const {
    return std::any_of(m_globals.begin(), m_globals.end(),
                       [interface](const Global& g) { return g.interface == interface; });
}

void* OwnWaylandConnection::Bind(const wl_interface* interface, uint32_t maxVersion) {
    for (const Global& g : m_globals) {
        if (g.interface == interface->name) {
            return wl_registry_bind(
                m_registry, g.name, interface,
                std::min({g.version, maxVersion, uint32_t(interface->version)}));
        }
    }
    return nullptr;
}

void OwnWaylandConnection::Flush() {
    if (m_display)
        wl_display_flush(m_display);
}

void OwnWaylandConnection::OnReadable() {
    if (wl_display_dispatch(m_display) < 0)
        m_notifier->setEnabled(false); // the compositor went away
}

bool OwnWaylandConnection::Roundtrip() {
    if (!m_display || wl_display_get_error(m_display) != 0)
        return false;
    bool done = false;
    static const wl_callback_listener listener = {[](void* data, wl_callback* callback, uint32_t) {
        *static_cast<bool*>(data) = true;
        wl_callback_destroy(callback);
    }};
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &listener, &done);
    QDeadlineTimer deadline(kTimeoutMs);
    while (!done) {
        while (wl_display_prepare_read(m_display) != 0)
            wl_display_dispatch_pending(m_display);
        wl_display_flush(m_display);
        pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
        const int ready = poll(&fd, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready <= 0) {
            wl_display_cancel_read(m_display);
            if (ready < 0 && errno == EINTR)
                continue;
            // Answered later, the callback must not write to `done`.
            wl_callback_destroy(callback);
            return false;
        }
        if (wl_display_read_events(m_display) < 0) {
            wl_callback_destroy(callback);
            return false;
        }
        wl_display_dispatch_pending(m_display);
    }
    return true;
}
