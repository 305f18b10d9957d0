// A keyboard for tests on wlroots desktops (zwp_virtual_keyboard_v1): it
// uploads one us/pc105 keymap at start and keeps it for as long as it runs,
// as a real keyboard does (a helper uploading a keymap per call changes the
// keycodes other clients, XWayland's above all, have already read).
//   wl-virtual-keyboard
// Prints "ready" once the compositor has the keymap; then every line read
// from stdin, Linux input codes with the modifiers first ("29 62" is
// Ctrl+F4), is pressed and released in reverse order, answered by "done".
// Exit status 2 when the compositor offers no virtual keyboard.

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

wl_seat* g_seat = nullptr;
zwp_virtual_keyboard_manager_v1* g_manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g_seat)
        g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        g_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry{Global, GlobalRemove};

uint32_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// The keyboard and the state of its modifiers, which the compositor is told
// after every key, as a keyboard's driver would.
class Keyboard {
public:
    Keyboard(wl_display* display, zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap)
        : m_display(display), m_keyboard(keyboard), m_state(xkb_state_new(keymap)) {}
    ~Keyboard() { xkb_state_unref(m_state); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Ok() const { return m_state != nullptr; }

    void Key(uint32_t code, bool down) {
        zwp_virtual_keyboard_v1_key(m_keyboard, NowMs(), code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                         : WL_KEYBOARD_KEY_STATE_RELEASED);
        // xkb's keycodes are the Linux codes plus 8.
        xkb_state_update_key(m_state, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        zwp_virtual_keyboard_v1_modifiers(
            m_keyboard, xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
        wl_display_roundtrip(m_display);
    }

private:
    wl_display* m_display;
    zwp_virtual_keyboard_v1* m_keyboard;
    xkb_state* m_state;
};

// The keymap as the protocol wants it: a file holding the text and its
// terminating NUL.
int KeymapFile(const char* text, uint32_t* size) {
    const size_t length = std::strlen(text) + 1;
    const int fd = memfd_create("snapvane-test-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t written = 0;
    while (written < length) {
        const ssize_t n = write(fd, text + written, length - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<size_t>(n);
    }
    *size = static_cast<uint32_t>(length);
    return fd;
}

} // namespace

namespace {

// Reads lines of key codes and types them, once the keyboard is made; the
// exit status. Everything it makes it takes down again.
int TypeLines(wl_display* display) {
    if (!g_seat || !g_manager) {
        std::fprintf(stderr, "wl-virtual-keyboard: no seat or no virtual keyboard\n");
        return 2;
    }
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    uint32_t size = 0;
    const int fd = text ? KeymapFile(text, &size) : -1;
    std::free(text);
    if (fd < 0) {
        std::fprintf(stderr, "wl-virtual-keyboard: no us/pc105 keymap\n");
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return 1;
    }
    zwp_virtual_keyboard_v1* device =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g_manager, g_seat);
    zwp_virtual_keyboard_v1_keymap(device, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    close(fd);

    int status = 0;
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "wl-virtual-keyboard: the compositor refused the keyboard\n");
        status = 2;
    } else {
        Keyboard keyboard(display, device, keymap);
        if (!keyboard.Ok())
            status = 1;
        else
            std::cout << "ready" << std::endl;
        std::string line;
        while (status == 0 && std::getline(std::cin, line)) {
            std::vector<uint32_t> codes;
            std::istringstream words(line);
            unsigned long code = 0;
            while (words >> code)
                codes.push_back(static_cast<uint32_t>(code));
            for (uint32_t c : codes)
                keyboard.Key(c, true);
            for (auto it = codes.rbegin(); it != codes.rend(); ++it)
                keyboard.Key(*it, false);
            if (wl_display_get_error(display) != 0) {
                status = 1;
                break;
            }
            std::cout << "done" << std::endl;
        }
    }
    zwp_virtual_keyboard_v1_destroy(device);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return status;
}

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wl-virtual-keyboard: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    const int status = TypeLines(display);
    if (g_manager)
        zwp_virtual_keyboard_manager_v1_destroy(g_manager);
    if (g_seat)
        wl_seat_destroy(g_seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
