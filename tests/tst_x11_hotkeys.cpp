// Global hotkeys under a real X server: presses made with XTEST through a
// second connection, conflicts made by that connection holding a grab.

#include "common/AppError.h"
#include "desktop/x11/X11HotkeyService.h"
#include "support/XTestClient.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QtTest>

#include <X11/keysym.h>
#include <memory>

namespace {

constexpr int Ctrl = HotkeyService::ModControl;
constexpr int Shift = HotkeyService::ModShift;
constexpr int Alt = HotkeyService::ModAlt;
constexpr int Win = HotkeyService::ModWin;
constexpr int VkF(int n) {
    return HotkeyService::VkF1 + n - 1;
}

// Another client of the same server, told keys in the service's terms:
// modifier flags and virtual key numbers.
class OtherClient : public XTestClient {
public:
    // Presses the modifiers, taps the key and lets everything go again.
    void Press(int modifiers, int vk) { PressChord(Keysyms(modifiers) << FKey(vk)); }
    // Grabs (modifiers + extra X mask, vk); true when the server allowed it.
    bool GrabKey(int modifiers, int vk, quint16 extra) {
        return XTestClient::GrabKey(static_cast<quint16>(XMask(modifiers) | extra), FKey(vk));
    }
    void UngrabKey(int modifiers, int vk, quint16 extra) {
        XTestClient::UngrabKey(static_cast<quint16>(XMask(modifiers) | extra), FKey(vk));
    }
    // True when nobody else holds the combination in any lock state.
    bool CanTakeAll(int modifiers, int vk) {
        return XTestClient::CanTakeAll(XMask(modifiers), FKey(vk));
    }

private:
    static xcb_keysym_t FKey(int vk) {
        return static_cast<xcb_keysym_t>(XK_F1 + vk - HotkeyService::VkF1);
    }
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

private slots:
    void init() {
        if (const char* why = PlatformMismatch("withoutX11RegisterRefuses"))
            QSKIP(why);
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
