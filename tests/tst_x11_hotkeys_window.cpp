// The main window's hotkeys on a real X server: keys pressed with XTEST by a
// second client reach the window's actions, a combination that client holds
// is a failure, and a key the window gives up can be taken by others.
#include "app/ufrmMain.h"
#include "desktop/x11/X11HotkeyService.h"
#include "settings/IniHelper.h"
#include "support/TestSupport.h"
#include "ui/UpDown.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

constexpr int VkF(int n) {
    return HotkeyService::VkF1 + n - 1;
}

// Another client of the same server: types keys, holds grabs, looks at
// windows.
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
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;
    bool Ok() const { return !xcb_connection_has_error(m_c) && m_symbols; }

    void Key(xcb_keysym_t keysym, bool down) {
        xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Code(keysym),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    void Tap(xcb_keysym_t keysym) {
        Key(keysym, true);
        Key(keysym, false);
    }
    void CtrlF(int n) {
        Key(XK_Control_L, true);
        Tap(static_cast<xcb_keysym_t>(XK_F1 + n - 1));
        Key(XK_Control_L, false);
    }
    bool Grab(int n, quint16 locks) {
        xcb_generic_error_t* error = xcb_request_check(
            m_c, xcb_grab_key_checked(m_c, 1, m_root, XCB_MOD_MASK_CONTROL | locks, FCode(n),
                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void Ungrab(int n, quint16 locks) {
        xcb_ungrab_key(m_c, FCode(n), m_root, XCB_MOD_MASK_CONTROL | locks);
        Sync();
    }
    // True when Ctrl+Fn is free in every lock state: this client can take
    // it (and gives it back at once).
    bool CanTake(int n) {
        // Whatever Qt's connection has sent is handled first.
        xcb_connection_t* qt =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        bool all = true;
        for (const quint16 locks : kLocks) {
            if (Grab(n, locks))
                Ungrab(n, locks);
            else
                all = false;
        }
        return all;
    }
    // The numbers of F3..F12 nobody else lets this client take.
    QList<int> Unavailable() {
        QList<int> taken;
        for (int n = 3; n <= 12; ++n)
            if (!CanTake(n))
                taken << n;
        return taken;
    }
    bool Viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }
    // The window manager's list of its windows, bottom to top.
    QList<xcb_window_t> Stacking() { return Windows(m_root, "_NET_CLIENT_LIST_STACKING"); }
    bool Hidden(xcb_window_t window) {
        return Windows(window, "_NET_WM_STATE").contains(Atom("_NET_WM_STATE_HIDDEN"));
    }
    void Sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    static constexpr quint16 kLocks[4] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                          XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

private:
    xcb_keycode_t Code(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<quint16>(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    // A property holding a list of 32-bit ids (windows or atoms).
    QList<xcb_window_t> Windows(xcb_window_t window, const char* property) {
        QList<xcb_window_t> ids;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c,
            xcb_get_property(m_c, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            ids = QList<xcb_window_t>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return ids;
    }
    xcb_keycode_t FCode(int n) { return Code(static_cast<xcb_keysym_t>(XK_F1 + n - 1)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

QString stored(const char* key) {
    return ReadIniString(QStringLiteral("Main"), QLatin1String(key), QStringLiteral("<absent>"));
}

void type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->textEdited(text);
}

} // namespace

class TestX11HotkeysWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    std::unique_ptr<OtherClient> m_other;
    FakeGrabber* m_grabber = nullptr;

    // An idle window on the real hotkey service, its pictures in the
    // fixture's folder, shown.
    std::unique_ptr<TfrmMain> MakeWindow(const QStringList& more = {}) {
        m_fx->WriteConfig(
            QStringList{QStringLiteral("RootSavePath=") + m_fx->Dir() + QStringLiteral("/shots/"),
                        QStringLiteral("AutoCapture=False")} +
            more);
        Platform p;
        auto grabber = std::make_unique<FakeGrabber>();
        m_grabber = grabber.get();
        p.grabber = std::move(grabber);
        p.pointer = std::make_unique<FakePointer>();
        p.hotkeys = std::make_unique<X11HotkeyService>();
        p.autorun = std::make_unique<FakeAutorun>();
        p.shell = std::make_unique<FakeShell>();
        auto w = std::make_unique<TfrmMain>(std::move(p), std::make_unique<FakeDialogs>());
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("the window was not shown");
        return w;
    }

private slots:
    void init() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xcb)");
        m_fx = std::make_unique<WindowFixture>();
        m_other = std::make_unique<OtherClient>();
        QVERIFY(m_other->Ok());
    }
    void cleanup() {
        m_other.reset();
        m_fx.reset();
    }

    void pressesReachTheActions() {
        auto w = MakeWindow();
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QCOMPARE(m_other->Unavailable(), (QList<int>{3, 4}));
        const xcb_window_t id = static_cast<xcb_window_t>(w->winId());
        QVERIFY(m_other->Viewable(id));

        m_other->CtrlF(3);
        QTRY_VERIFY(!w->isVisible());
        QTRY_VERIFY(!m_other->Viewable(id));
        m_other->CtrlF(3);
        QTRY_VERIFY(m_other->Viewable(id));
        QVERIFY(!w->isMinimized());

        m_other->CtrlF(4);
        QTRY_COMPARE(m_grabber->grabs, 1);
        QCOMPARE(QDir(m_fx->Dir() + QStringLiteral("/shots/2015-12-22")).entryList(QDir::Files),
                 QStringList{QStringLiteral("09\uFF1A05\uFF1A03.jpg")});

        // The same with NumLock on, and with CapsLock on.
        m_other->Tap(XK_Num_Lock);
        m_other->CtrlF(4);
        QTRY_COMPARE(m_grabber->grabs, 2);
        m_other->CtrlF(3);
        QTRY_VERIFY(!m_other->Viewable(id));
        m_other->Tap(XK_Num_Lock);
        m_other->Tap(XK_Caps_Lock);
        m_other->CtrlF(3);
        QTRY_VERIFY(m_other->Viewable(id));
        m_other->Tap(XK_Caps_Lock);

        // Both fields on one key: one press does both.
        type(w->edtHotKeyShow, QStringLiteral("4"));
        QCOMPARE(w->Message(), QStringLiteral("两个热键不能相同！"));
        m_other->CtrlF(4);
        QTRY_COMPARE(m_grabber->grabs, 3);
        QTRY_VERIFY(!m_other->Viewable(id));
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    void minimisedWindowHidesAndComesBackNormal() {
        auto w = MakeWindow();
        const xcb_window_t id = static_cast<xcb_window_t>(w->winId());
        w->showMinimized();
        QTRY_VERIFY(m_other->Hidden(id) && !m_other->Viewable(id));

        // Hidden with its taskbar entry: the window manager lets it go.
        m_other->CtrlF(3);
        QTRY_VERIFY(!m_other->Stacking().contains(id));
        QVERIFY(!w->isVisible());

        // Back in its normal state, on top.
        m_other->CtrlF(3);
        QTRY_VERIFY(m_other->Viewable(id));
        QTRY_COMPARE(m_other->Stacking().value(m_other->Stacking().size() - 1), id);
        QVERIFY(!m_other->Hidden(id));
        QVERIFY(!w->isMinimized());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    void heldByAnotherClientIsAFailure() {
        QVERIFY(m_other->Grab(6, XCB_MOD_MASK_2));
        auto w = MakeWindow();
        type(w->edtHotKeyShow, QStringLiteral("6"));
        QCOMPARE(w->Message(),
                 QStringLiteral("设置设置失败: EHotKeyError Ctrl+F6 已被其他程序占用"));
        QCOMPARE(stored("HotKeyShow"), QStringLiteral("3"));
        m_other->Ungrab(6, XCB_MOD_MASK_2);
        // Nothing of F6 was kept; the show key still holds F3.
        QCOMPARE(m_other->Unavailable(), (QList<int>{3, 4}));
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    void supersededKeysGoBack() {
        // A stored number other than the one at creation is applied twice at
        // start-up (loading, then the last start-up step); it must still go
        // back at the first change.
        auto w = MakeWindow({QStringLiteral("HotKeyShow=5")});
        QCOMPARE(m_other->Unavailable(), (QList<int>{4, 5}));
        type(w->edtHotKeyShow, QStringLiteral("6"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{4, 6}));

        type(w->edtHotKeyShow, QStringLiteral("3"));
        for (int i = 0; i < 9; ++i)
            w->udHotKeyShow->StepUp();
        QCOMPARE(w->edtHotKeyShow->text(), QStringLiteral("12"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{4, 12}));
        QCOMPARE(stored("HotKeyShow"), QStringLiteral("12"));

        // A key the other field shares stays held when one field leaves it.
        type(w->edtHotKeyCapture, QStringLiteral("7"));
        type(w->edtHotKeyShow, QStringLiteral("07"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{7}));
        type(w->edtHotKeyShow, QStringLiteral("9"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{7, 9}));

        // The window gives everything back when it closes.
        w->close();
        QCOMPARE(m_other->Unavailable(), QList<int>{});
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
};

QTEST_MAIN(TestX11HotkeysWindow)
#include "tst_x11_hotkeys_window.moc"
