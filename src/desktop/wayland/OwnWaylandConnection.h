#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;

// A Wayland connection of our own to the compositor WAYLAND_DISPLAY names,
// whatever platform plugin Qt chose (XWayland included). It learns the
// globals once, and from then on its events are read from Qt's event loop.
class OwnWaylandConnection final : public QObject {
    Q_OBJECT
public:
    // How long a compositor that does not answer is waited for.
    static constexpr int kTimeoutMs = 3000;

    OwnWaylandConnection();
    ~OwnWaylandConnection() override;
    OwnWaylandConnection(const OwnWaylandConnection&) = delete;
    OwnWaylandConnection& operator=(const OwnWaylandConnection&) = delete;

    // Connects and reads the globals; false without a compositor.
    bool Open();
    bool Offers(const char* interface) const;
    // Binds the first global of that interface at most at `maxVersion`;
    // null when it is not offered.
    void* Bind(const wl_interface* interface, uint32_t maxVersion);
    // Sends what is queued and handles every event up to the compositor's
    // answer; false when it did not answer in time or went away.
    bool Roundtrip();
    void Flush();
    wl_display* Display() const { return m_display; }

private:
    struct Global {
        uint32_t name;
        std::string interface;
        uint32_t version;
    };
    static void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                         uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry*, uint32_t name);
    void OnReadable();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    std::vector<Global> m_globals;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
