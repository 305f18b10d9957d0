// The main window's hotkeys on a real X server: keys pressed with XTEST by a
// second client reach the window's actions, a combination that client holds
// is a failure, and a key the window gives up can be taken by others.
#include "app/ufrmMain.h"
#include "desktop/x11/X11HotkeyService.h"
#include "support/TestSupport.h"
#include "support/XTestClient.h"
#include "ui/UpDown.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

#include <X11/keysym.h>

namespace {

constexpr int VkF(int n) {
    return HotkeyService::VkF1 + n - 1;
}

// Another client of the same server, told the window's keys by their
// number: Ctrl+F<n>.
class OtherClient : public XTestClient {
public:
    void CtrlF(int n) { PressChord({XK_Control_L, FKey(n)}); }
    bool Grab(int n, quint16 locks) { return GrabKey(Ctrl(locks), FKey(n)); }
    void Ungrab(int n, quint16 locks) { UngrabKey(Ctrl(locks), FKey(n)); }
    // The numbers of F3..F12 nobody else lets this client take.
    QList<int> Unavailable() {
        QList<int> taken;
        for (int n = 3; n <= 12; ++n)
            if (!CanTakeAll(Ctrl(0), FKey(n)))
                taken << n;
        return taken;
    }

private:
    static xcb_keysym_t FKey(int n) { return static_cast<xcb_keysym_t>(XK_F1 + n - 1); }
    static quint16 Ctrl(quint16 locks) {
        return static_cast<quint16>(XCB_MOD_MASK_CONTROL | locks);
    }
};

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
        auto w = m_fx->MakeWindow(std::make_unique<X11HotkeyService>());
        m_grabber = m_fx->fakes.grabber;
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
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("4"));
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
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("6"));
        QCOMPARE(w->Message(), QStringLiteral("设置设置失败: Ctrl+F6 已被其他程序占用"));
        QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("3"));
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
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("6"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{4, 6}));

        TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("3"));
        for (int i = 0; i < 9; ++i)
            Control<UpDown>(*w, "udHotKeyShow")->StepUp();
        QCOMPARE(Control<QLineEdit>(*w, "edtHotKeyShow")->text(), QStringLiteral("12"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{4, 12}));
        QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("12"));

        // A key the other field shares stays held when one field leaves it.
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), QStringLiteral("7"));
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("07"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{7}));
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("9"));
        QCOMPARE(m_other->Unavailable(), (QList<int>{7, 9}));

        // The window gives everything back when it closes.
        w->close();
        QCOMPARE(m_other->Unavailable(), QList<int>{});
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
};

QTEST_MAIN(TestX11HotkeysWindow)
#include "tst_x11_hotkeys_window.moc"
