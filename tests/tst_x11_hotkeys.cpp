// Global hotkeys under a real X server: presses made with XTEST through a
// second connection, conflicts made by that connection holding a grab.

#include "common/AppError.h"
#include "desktop/x11/X11HotkeyService.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QtTest>

#include <X11/keysym.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

constexpr int Ctrl = HotkeyService::ModControl;
constexpr int Shift = HotkeyService::ModShift;
constexpr int Alt = HotkeyService::ModAlt;
constexpr int Win = HotkeyService::ModWin;
constexpr int VkF(int n) {
    return HotkeyService::VkF1 + n - 1;
}

// Another client of the same server: types keys and holds grabs.
class OtherClient {
public:
    OtherClient() : m_c(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_c);
    }
    ~OtherClient() {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    bool Ok() const { return !xcb_connection_has_error(m_c) && m_symbols; }

    xcb_keycode_t Code(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        return code;
    }
    void Key(xcb_keysym_t keysym, bool down) {
        xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Code(keysym),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    void Tap(xcb_keysym_t keysym) {
        Key(keysym, true);
        Key(keysym, false);
    }
    // Presses the modifiers, taps the key and lets everything go again.
    void Press(int modifiers, int vk) {
        const QList<xcb_keysym_t> mods = Keysyms(modifiers);
        for (const xcb_keysym_t m : mods)
            Key(m, true);
        Tap(static_cast<xcb_keysym_t>(XK_F1 + vk - HotkeyService::VkF1));
        for (auto it = mods.rbegin(); it != mods.rend(); ++it)
            Key(*it, false);
    }
    // Grabs (modifiers + extra X mask, vk); true when the server allowed it.
    bool GrabKey(int modifiers, int vk, quint16 extra) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_c, 1, m_root, static_cast<quint16>(XMask(modifiers) | extra),
                                 Code(static_cast<xcb_keysym_t>(XK_F1 + vk - HotkeyService::VkF1)),
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_c, cookie);
        free(error);
        return error == nullptr;
    }
    void UngrabKey(int modifiers, int vk, quint16 extra) {
        xcb_ungrab_key(m_c, Code(static_cast<xcb_keysym_t>(XK_F1 + vk - HotkeyService::VkF1)),
                       m_root, static_cast<quint16>(XMask(modifiers) | extra));
        Sync();
    }
    // True when nobody else holds the combination in any lock state: this
    // client can take all four variants (and gives them back).
    bool CanTakeAll(int modifiers, int vk) {
        // What Qt's connection sent (an ungrab) is handled first.
        xcb_connection_t* qt =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        bool all = true;
        for (const quint16 locks : kLocks) {
            if (GrabKey(modifiers, vk, locks))
                UngrabKey(modifiers, vk, locks);
            else
                all = false;
        }
        return all;
    }
    void Sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    static constexpr quint16 kLocks[4] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                          XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

private:
    static QList<xcb_keysym_t> Keysyms(int modifiers) {
        QList<xcb_keysym_t> keys;
        if (modifiers & Ctrl)
            keys << XK_Control_L;
        if (modifiers & Shift)
            keys << XK_Shift_L;
        if (modifiers & Alt)
            keys << XK_Alt_L;
        if (modifiers & Win)
            keys << XK_Super_L;
        return keys;
    }
    static quint16 XMask(int modifiers) {
        return static_cast<quint16>(((modifiers & Ctrl) ? XCB_MOD_MASK_CONTROL : 0) |
                                    ((modifiers & Shift) ? XCB_MOD_MASK_SHIFT : 0) |
                                    ((modifiers & Alt) ? XCB_MOD_MASK_1 : 0) |
                                    ((modifiers & Win) ? XCB_MOD_MASK_4 : 0));
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

// A window of ours that records the function keys Qt hands it, with their
// modifiers.
class KeyWindow : public QRasterWindow {
public:
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35)
            keys << event->keyCombination();
    }
};

QString RegisterError(HotkeyService& service, quint16 id, int modifiers, int vk) {
    try {
        service.Register(id, modifiers, vk);
    } catch (const EHotKeyError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestX11Hotkeys : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OtherClient> m_other;

    static bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

private slots:
    void init() {
        const bool offscreenTest =
            qstrcmp(QTest::currentTestFunction(), "withoutX11RegisterRefuses") == 0;
        if (offscreenTest == OnX11())
            QSKIP(offscreenTest ? "runs without X11" : "needs an X server (xcb)");
        if (OnX11()) {
            m_other = std::make_unique<OtherClient>();
            QVERIFY(m_other->Ok());
        }
    }
    void cleanup() { m_other.reset(); }

    void withoutX11RegisterRefuses() {
        X11HotkeyService service;
        QCOMPARE(
            RegisterError(service, service.IdForName(QStringLiteral("HotKeyShow")), Ctrl, VkF(3)),
            QStringLiteral("Ctrl+F3 无法注册: 全局热键需要 X11 桌面"));
    }

    void idsPerName() {
        X11HotkeyService service;
        const quint16 show = service.IdForName(QStringLiteral("HotKeyShow"));
        const quint16 capture = service.IdForName(QStringLiteral("HotKeyCapture"));
        QVERIFY(show != capture);
        QCOMPARE(service.IdForName(QStringLiteral("HotKeyShow")), show);
        QCOMPARE(service.IdForName(QStringLiteral("HotKeyCapture")), capture);
    }

    void pressArrives_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("vk");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<bool>("capsLock");
        QTest::newRow("Ctrl+F3") << Ctrl << VkF(3) << false << false;
        QTest::newRow("Ctrl+F12 with NumLock") << Ctrl << VkF(12) << true << false;
        QTest::newRow("Ctrl+F4 with CapsLock") << Ctrl << VkF(4) << false << true;
        QTest::newRow("Ctrl+F7 with both locks") << Ctrl << VkF(7) << true << true;
        QTest::newRow("Ctrl+Shift+F5") << (Ctrl | Shift) << VkF(5) << true << false;
        // Ctrl+Alt+Fn is the server's own (console switch), so Alt goes alone.
        QTest::newRow("Alt+F9") << Alt << VkF(9) << false << false;
        QTest::newRow("Ctrl+Win+F10") << (Ctrl | Win) << VkF(10) << false << true;
    }
    void pressArrives() {
        QFETCH(int, modifiers);
        QFETCH(int, vk);
        QFETCH(bool, numLock);
        QFETCH(bool, capsLock);
        X11HotkeyService service;
        QSignalSpy pressed(&service, &HotkeyService::Pressed);
        service.Register(service.IdForName(QStringLiteral("HotKeyCapture")), modifiers, vk);

        if (numLock)
            m_other->Tap(XK_Num_Lock);
        if (capsLock)
            m_other->Tap(XK_Caps_Lock);
        m_other->Press(modifiers, vk);
        if (numLock)
            m_other->Tap(XK_Num_Lock);
        if (capsLock)
            m_other->Tap(XK_Caps_Lock);

        QTRY_COMPARE(pressed.size(), 1);
        QCOMPARE(pressed.at(0), (QList<QVariant>{modifiers, vk}));
        // The same key with other modifiers is somebody else's key.
        m_other->Press(modifiers ^ Shift, vk);
        m_other->Press(modifiers, vk);
        QTRY_COMPARE(pressed.size(), 2);
        QTest::qWait(50);
        QCOMPARE(pressed.size(), 2);
    }

    void focusedWindowKeepsOtherKeys() {
        // With one of our windows focused the server reports every key of
        // that key code to us; only the held combination is a hotkey, and it
        // does not reach the window as well.
        KeyWindow window;
        window.resize(200, 100);
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        X11HotkeyService service;
        QSignalSpy pressed(&service, &HotkeyService::Pressed);
        service.Register(service.IdForName(QStringLiteral("HotKeyShow")), Ctrl, VkF(6));

        m_other->Press(Shift, VkF(6));
        QTRY_COMPARE(window.keys, QList<QKeyCombination>{Qt::ShiftModifier | Qt::Key_F6});
        m_other->Press(Ctrl, VkF(6));
        QTRY_COMPARE(pressed.size(), 1);
        QCOMPARE(pressed.at(0), (QList<QVariant>{Ctrl, VkF(6)}));
        m_other->Press(0, VkF(6));
        QTRY_COMPARE(window.keys.size(), 2);
        QCOMPARE(window.keys, (QList<QKeyCombination>{Qt::ShiftModifier | Qt::Key_F6,
                                                      QKeyCombination(Qt::Key_F6)}));
        QCOMPARE(pressed.size(), 1);
    }

    void heldElsewhereIsRefusedWhole_data() {
        QTest::addColumn<int>("lockVariant");
        QTest::newRow("plain") << 0;
        QTest::newRow("NumLock") << 1;
        QTest::newRow("CapsLock") << 2;
        QTest::newRow("both locks") << 3;
    }
    void heldElsewhereIsRefusedWhole() {
        QFETCH(int, lockVariant);
        const quint16 locks = OtherClient::kLocks[lockVariant];
        QVERIFY(m_other->GrabKey(Ctrl, VkF(8), locks));

        X11HotkeyService service;
        QSignalSpy pressed(&service, &HotkeyService::Pressed);
        const quint16 id = service.IdForName(QStringLiteral("HotKeyShow"));
        QCOMPARE(RegisterError(service, id, Ctrl, VkF(8)),
                 QStringLiteral("Ctrl+F8 已被其他程序占用"));

        // Nothing of the refused combination stays with us.
        m_other->UngrabKey(Ctrl, VkF(8), locks);
        QVERIFY(m_other->CanTakeAll(Ctrl, VkF(8)));
        m_other->Press(Ctrl, VkF(8));
        QTest::qWait(50);
        QCOMPARE(pressed.size(), 0);

        // Once the other program lets go, the same call succeeds.
        QCOMPARE(RegisterError(service, id, Ctrl, VkF(8)), QString());
        QVERIFY(!m_other->CanTakeAll(Ctrl, VkF(8)));
    }

    void releaseFollowsHolders() {
        auto service = std::make_unique<X11HotkeyService>();
        QSignalSpy pressed(service.get(), &HotkeyService::Pressed);
        const quint16 show = service->IdForName(QStringLiteral("HotKeyShow"));
        const quint16 capture = service->IdForName(QStringLiteral("HotKeyCapture"));

        // One combination under both ids.
        service->Register(show, Ctrl, VkF(9));
        service->Register(capture, Ctrl, VkF(9));
        service->Unregister(show, Ctrl, VkF(9));
        QVERIFY(!m_other->CanTakeAll(Ctrl, VkF(9)));
        m_other->Press(Ctrl, VkF(9));
        QTRY_COMPARE(pressed.size(), 1);
        service->Unregister(capture, Ctrl, VkF(9));
        QVERIFY(m_other->CanTakeAll(Ctrl, VkF(9)));

        // UnregisterAll lets go of one id's keys and keeps the other's, also
        // a key they share.
        service->Register(show, Ctrl, VkF(10));
        service->Register(show, Ctrl, VkF(11));
        service->Register(capture, Ctrl, VkF(11));
        service->Register(capture, Ctrl, VkF(12));
        service->UnregisterAll(show);
        QVERIFY(m_other->CanTakeAll(Ctrl, VkF(10)));
        QVERIFY(!m_other->CanTakeAll(Ctrl, VkF(11)));
        QVERIFY(!m_other->CanTakeAll(Ctrl, VkF(12)));
        // Letting go of a combination the id does not hold changes nothing.
        service->Unregister(show, Ctrl, VkF(12));
        QVERIFY(!m_other->CanTakeAll(Ctrl, VkF(12)));

        // What is still held goes back when the service goes.
        service.reset();
        QVERIFY(m_other->CanTakeAll(Ctrl, VkF(11)));
        QVERIFY(m_other->CanTakeAll(Ctrl, VkF(12)));
    }
};

QTEST_MAIN(TestX11Hotkeys)
#include "tst_x11_hotkeys.moc"
