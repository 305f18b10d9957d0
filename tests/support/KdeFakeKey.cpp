// Presses and releases a key combination through KWin's fake input, as a
// keyboard would: kde-fake-key KEYCODE... (Linux input codes, the modifiers
// first). KWin serves only a program its desktop entry allows
// (X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input). Exit status 2 when
// the compositor offers no fake input.

#include "fake-input-client-protocol.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <wayland-client.h>

namespace {

org_kde_kwin_fake_input* g_fake = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        g_fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry{Global, GlobalRemove};

} // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> keys;
    for (int i = 1; i < argc; ++i)
        keys.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!g_fake) {
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(g_fake, "Snapvane tests", "keys for the hotkey tests");
    for (uint32_t key : keys) {
        org_kde_kwin_fake_input_keyboard_key(g_fake, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        org_kde_kwin_fake_input_keyboard_key(g_fake, *it, WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(display);
    }
    org_kde_kwin_fake_input_destroy(g_fake);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
