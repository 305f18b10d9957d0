#include "desktop/x11/X11HotkeyService.h"

#include "common/AppError.h"
#include "desktop/x11/X11Connection.h"

#include <QCoreApplication>

#include <X11/keysym.h>
#include <algorithm>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr int kModMask = HotkeyService::ModControl | HotkeyService::ModShift |
                         HotkeyService::ModAlt | HotkeyService::ModWin;

quint16 ToXMask(int modifiers) {
    quint16 mask = 0;
    if (modifiers & HotkeyService::ModShift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotkeyService::ModControl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotkeyService::ModAlt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotkeyService::ModWin)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// NumLock, CapsLock and the other lock or level modifiers are left out, so a
// press counts whatever locks are on.
int FromXState(quint16 state) {
    int modifiers = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= HotkeyService::ModShift;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= HotkeyService::ModControl;
    if (state & XCB_MOD_MASK_1)
        modifiers |= HotkeyService::ModAlt;
    if (state & XCB_MOD_MASK_4)
        modifiers |= HotkeyService::ModWin;
    return modifiers;
}

struct KeySymbolsFree {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

std::vector<xcb_keycode_t> KeycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> codes;
    XcbReply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
    for (const xcb_keycode_t* code = list.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (std::find(codes.begin(), codes.end(), *code) == codes.end())
            codes.push_back(*code);
    }
    return codes;
}

// The modifier bit that NumLock sets; Mod2 on nearly every keyboard map.
quint16 NumLockMask(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
    const std::vector<xcb_keycode_t> numLock = KeycodesOf(symbols, XK_Num_Lock);
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!mapping || numLock.empty())
        return XCB_MOD_MASK_2;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code != 0 && std::find(numLock.begin(), numLock.end(), code) != numLock.end())
                return static_cast<quint16>(1u << modifier);
        }
    }
    return XCB_MOD_MASK_2;
}

} // namespace

X11HotkeyService::X11HotkeyService(QObject* parent) : HotkeyService(parent) {}

X11HotkeyService::~X11HotkeyService() {
    // Grabs belong to Qt's connection, which outlives this object: give them
    // back explicitly.
    while (!m_grabs.empty())
        Ungrab(m_grabs.begin()->first);
}

void X11HotkeyService::Register(quint16 id, int modifiers, int vk) {
    const Combo combo{modifiers & kModMask, vk};
    const QString name = HotkeyService::ComboName(combo.first, vk);
    if (!X11Connection::Available())
        throw EHotKeyError(QStringLiteral("%1 无法注册: 全局热键需要 X11 桌面").arg(name));
    xcb_connection_t* c = X11Connection::Get("注册全局热键");
    if (c != m_connection) {
        // Grabs of an earlier connection ended with it.
        m_grabs.clear();
        m_holders.Clear();
        m_connection = c;
        m_root = X11Connection::Root(c);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    if (m_grabs.count(combo)) {
        m_holders.Add(id, combo);
        return;
    }
    if (vk < VkF1 || vk > VkF12)
        throw EHotKeyError(QStringLiteral("%1 无法注册: 只支持功能键 F1~F12").arg(name));

    std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree> symbols(xcb_key_symbols_alloc(c));
    if (!symbols)
        throw EHotKeyError(QStringLiteral("%1 无法注册: 读不到键盘布局").arg(name));
    Grab grab;
    grab.keycodes = KeycodesOf(symbols.get(), static_cast<xcb_keysym_t>(XK_F1 + (vk - VkF1)));
    if (grab.keycodes.empty())
        throw EHotKeyError(QStringLiteral("%1 无法注册: 键盘上没有这个键").arg(name));
    const quint16 base = ToXMask(combo.first);
    const quint16 numLock = NumLockMask(c, symbols.get());
    for (const quint16 locks :
         {quint16(0), numLock, quint16(XCB_MOD_MASK_LOCK), quint16(numLock | XCB_MOD_MASK_LOCK)}) {
        const auto mask = static_cast<quint16>(base | locks);
        if (std::find(grab.masks.begin(), grab.masks.end(), mask) == grab.masks.end())
            grab.masks.push_back(mask);
    }

    // Send every grab, then look at every answer: a conflict shows at once,
    // and whatever was taken before it is given back.
    struct Sent {
        xcb_keycode_t keycode;
        quint16 mask;
        xcb_void_cookie_t cookie;
    };
    std::vector<Sent> sent;
    for (const xcb_keycode_t keycode : grab.keycodes) {
        for (const quint16 mask : grab.masks) {
            sent.push_back({keycode, mask,
                            xcb_grab_key_checked(c, 1, m_root, mask, keycode, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC)});
        }
    }
    std::vector<const Sent*> taken;
    int errorCode = 0;
    for (const Sent& s : sent) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, s.cookie));
        if (!error)
            taken.push_back(&s);
        else if (errorCode == 0)
            errorCode = error->error_code;
    }
    if (errorCode != 0) {
        for (const Sent* s : taken)
            xcb_ungrab_key(c, s->keycode, m_root, s->mask);
        xcb_flush(c);
        if (errorCode == XCB_ACCESS)
            throw EHotKeyError(QStringLiteral("%1 已被其他程序占用").arg(name));
        throw EHotKeyError(QStringLiteral("%1 无法注册 (X 错误 %2)").arg(name).arg(errorCode));
    }
    m_grabs.emplace(combo, std::move(grab));
    m_holders.Add(id, combo);
}

void X11HotkeyService::Unregister(quint16 id, int modifiers, int vk) {
    const Combo combo{modifiers & kModMask, vk};
    if (m_holders.Remove(id, combo))
        Ungrab(combo);
}

void X11HotkeyService::UnregisterAll(quint16 id) {
    for (const Combo& combo : m_holders.RemoveAll(id))
        Ungrab(combo);
}

void X11HotkeyService::Ungrab(const Combo& combo) {
    const auto found = m_grabs.find(combo);
    if (found == m_grabs.end())
        return;
    // Only on the connection that took the grabs, and only while Qt still
    // has it open.
    if (X11Connection::Available() && X11Connection::Get("释放全局热键") == m_connection) {
        for (const xcb_keycode_t keycode : found->second.keycodes) {
            for (const quint16 mask : found->second.masks)
                xcb_ungrab_key(m_connection, keycode, m_root, mask);
        }
        xcb_flush(m_connection);
    }
    m_grabs.erase(found);
}

bool X11HotkeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_grabs.empty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const int modifiers = FromXState(press->state);
    for (const auto& [combo, grab] : m_grabs) {
        if (combo.first != modifiers || std::find(grab.keycodes.begin(), grab.keycodes.end(),
                                                  press->detail) == grab.keycodes.end())
            continue;
        // Delivered from the event loop, not from inside Qt's event handling:
        // the receiver may open a modal box.
        const int vk = combo.second;
        QMetaObject::invokeMethod(
            this, [this, modifiers, vk] { emit Pressed(modifiers, vk); }, Qt::QueuedConnection);
        return true;
    }
    return false;
}
