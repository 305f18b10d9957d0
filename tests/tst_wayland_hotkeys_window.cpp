// The main window's hotkeys inside headless KDE (scripts/with-wayland kde),
// through the GlobalShortcuts portal: the combinations KWin keeps are
// refused with their reason, and keys moved to free combinations, pressed
// through KWin's fake input, reach the window's actions.
#include "app/ufrmMain.h"
#include "desktop/wayland/GlobalShortcutsPortal.h"
#include "support/KdeKeys.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

namespace {

// Linux input codes.
const QString kLeftCtrl = QStringLiteral("29");
const QString kF5 = QStringLiteral("63");
const QString kF6 = QStringLiteral("64");
// KDE files the portal's shortcuts under the session token.
const QString kComponent = KdeShortcutComponent();

} // namespace

class TestWaylandHotkeysWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    FakeGrabber* m_grabber = nullptr;
    std::unique_ptr<QSignalSpy> m_bound;

    // An idle window on the desktop's hotkey portal, shown; m_bound counts
    // the portal's sessions in place.
    std::unique_ptr<TfrmMain> MakeWindow() {
        m_fx->WriteConfig(
            {QStringLiteral("RootSavePath=") + m_fx->Dir() + QStringLiteral("/shots/"),
             QStringLiteral("AutoCapture=False")});
        auto hotkeys = std::make_unique<GlobalShortcutsPortal>();
        m_bound = std::make_unique<QSignalSpy>(hotkeys.get(), &GlobalShortcutsPortal::Bound);
        auto w = m_fx->MakeWindow(std::move(hotkeys));
        m_grabber = m_fx->fakes.grabber;
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("the window was not shown");
        return w;
    }

private slots:
    void init() {
        if (!OnKde())
            QSKIP("KDE's portal binds shortcuts (scripts/with-wayland kde)");
        m_fx = std::make_unique<WindowFixture>();
    }
    void cleanup() {
        m_bound.reset();
        m_fx.reset();
    }

    void keptKeysRefusedMovedKeysAct() {
#ifndef KDE_FAKE_KEY
        QSKIP("built without the fake input helper (wayland-client, plasma-wayland-protocols)");
#endif
        // The defaults, Ctrl+F3 and Ctrl+F4, are KWin's (desktops 3 and 4):
        // refused, and why.
        auto w = MakeWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w->Message().contains(QStringLiteral("由 KDE 桌面自己占用")),
                                 30000);
        QVERIFY2(w->Message().startsWith(QStringLiteral("设置设置失败: Ctrl+F")),
                 qPrintable(w->Message()));

        // Moved on the tab to free keys, they are bound and pressing them
        // does what they are for.
        const qsizetype sessions = m_bound->count();
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), QStringLiteral("5"));
        QCOMPARE(w->Message(), QStringLiteral("全局热键设置成功！"));
        TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("6"));
        QCOMPARE(w->Message(), QStringLiteral("全局热键设置成功！"));
        QCOMPARE(StoredSetting("HotKeyCapture"), QStringLiteral("5"));
        QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("6"));
        QTRY_VERIFY_WITH_TIMEOUT(m_bound->count() > sessions, 30000);
        // The portal has answered; KDE's shortcut service may not have the
        // keys yet (on a first start it lags well behind).
        for (int n : {5, 6})
            QVERIFY(WaitForKdeShortcut(kComponent,
                                       GlobalShortcutsPortal::ShortcutId(
                                           HotkeyService::ModControl, HotkeyService::VkF1 + n - 1),
                                       int(Qt::ControlModifier) | (Qt::Key_F1 + n - 1)));

        QVERIFY(PressKdeKeysUntil({kLeftCtrl, kF5}, [&] { return m_grabber->grabs > 0; }));
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(m_fx->Dir() + QStringLiteral("/shots/2015-12-22")).entryList(QDir::Files),
            QStringList{QStringLiteral("09\uFF1A05\uFF1A03.jpg")}, 10000);
        QVERIFY(PressKdeKeysUntil({kLeftCtrl, kF6}, [&] { return !w->isVisible(); }));
        QVERIFY(PressKdeKeysUntil({kLeftCtrl, kF6}, [&] { return w->isVisible(); }));
        QCOMPARE(m_grabber->grabs, 1);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
};

QTEST_MAIN(TestWaylandHotkeysWindow)
#include "tst_wayland_hotkeys_window.moc"
