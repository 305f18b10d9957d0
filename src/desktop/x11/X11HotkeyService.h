#pragma once

#include "desktop/HotkeyHolders.h"
#include "desktop/HotkeyService.h"

#include <QAbstractNativeEventFilter>

#include <map>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

// Global hotkeys as passive key grabs on the root window, over Qt's own
// connection so that presses come through Qt's event loop.
// Relies on: GrabKey failing with BadAccess at once when another client holds
// the combination (checked requests); the keyboard mapping for the keycodes of
// F1..F12 and for the modifier that carries NumLock; Qt passing every event to
// native event filters on the user-interface thread first.
class X11HotkeyService final : public HotkeyService, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11HotkeyService(QObject* parent = nullptr);
    ~X11HotkeyService() override;

    void Register(quint16 id, int modifiers, int vk) override;
    void Unregister(quint16 id, int modifiers, int vk) override;
    void UnregisterAll(quint16 id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // A combination in the main window's terms: MOD_* bits and a key code.
    using Combo = HotkeyHolders::Combo;
    // What the server holds for one combination: each keycode of the key,
    // grabbed under each mask (the modifiers with and without NumLock and
    // CapsLock).
    struct Grab {
        std::vector<xcb_keycode_t> keycodes;
        std::vector<quint16> masks;
    };

    void Ungrab(const Combo& combo);

    HotkeyHolders m_holders;
    std::map<Combo, Grab> m_grabs;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};
