// The main window on the Wayland backend inside each headless desktop
// (scripts/with-wayland sway|kde|gnome): a shot through the way the desktop
// allows, the note where that way cannot show the pointer, and what the
// hotkey tab says about the desktop's keys.
#include "app/ufrmMain.h"
#include "desktop/Platform.h"
#include "support/KdeKeys.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

struct TfrmMainTestAccess {
    static void Shoot(TfrmMain& w, const QDateTime& stamp) {
        w.FShotTime = stamp;
        w.Guard([&] { w.CaptureScreen(); });
    }
};

namespace {

const QDateTime kStamp(QDate(2015, 12, 22), QTime(9, 5, 3));
const QString kNoPointer = QStringLiteral("此桌面上的截屏方式无法包含鼠标指针");

bool OnSway() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("sway");
}

} // namespace

class TestWaylandWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<WindowFixture> m_fx;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // An autostart entry, should one be written, lands in a throw-away home.
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    }
    void init() {
        m_fx = std::make_unique<WindowFixture>(kStamp);
        m_fx->WriteConfig({QStringLiteral("RootSavePath=") + m_fx->Dir(),
                           QStringLiteral("AutoCapture=False"), QStringLiteral("SysAutorun=False"),
                           QStringLiteral("IncludeCur=True")});
    }
    void cleanup() { m_fx.reset(); }

    void pointerNoteWithTheWayTaken() {
        // The desktop's grabber; keys of our own, so nothing else speaks in
        // the status bar.
        Platform platform = CreatePlatform();
        platform.hotkeys = std::make_unique<FakeHotkeys>();
        TfrmMain w(std::move(platform), std::make_unique<FakeDialogs>());
        const QString file = m_fx->Dir() + QStringLiteral("/2015-12-22/09：05：03.jpg");
        TfrmMainTestAccess::Shoot(w, kStamp);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file) || !m_fx->errors.isEmpty(), 60000);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        // The screen copy (sway) draws the pointer; the portal (KDE, run from
        // its folder, and GNOME) cannot, and that is said once.
        const QString success = QStringLiteral(" 截屏成功 (时间: 09:05:03)");
        if (OnSway()) {
            QCOMPARE(w.Message(), success);
            QVERIFY(w.chkIncludeCur->toolTip() != kNoPointer);
        } else {
            QCOMPARE(w.Message(), success + QStringLiteral("; ") + kNoPointer);
            QCOMPARE(w.chkIncludeCur->toolTip(), kNoPointer);
        }
        const QString second = m_fx->Dir() + QStringLiteral("/2015-12-22/09：05：04.jpg");
        TfrmMainTestAccess::Shoot(w, kStamp.addSecs(1));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(second) || !m_fx->errors.isEmpty(), 60000);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QCOMPARE(w.Message(), success);
    }

    void hotkeyTabSaysWhatTheDesktopKeeps() {
        TfrmMain w(CreatePlatform(), std::make_unique<FakeDialogs>());
        // The desktop answers later, refusing Ctrl+F3 or Ctrl+F4 (the
        // defaults): KDE keeps both, the others bind nothing.
        QTRY_VERIFY_WITH_TIMEOUT(w.Message().startsWith(QStringLiteral("设置设置失败: Ctrl+F")),
                                 60000);
        if (OnKde()) {
            QVERIFY2(w.lblHotKeyNote->text().contains(QStringLiteral("Ctrl+F1~F4")),
                     qPrintable(w.lblHotKeyNote->text()));
        } else {
            // No portal for keys: the commands to bind instead.
            QVERIFY2(w.lblHotKeyNote->text().contains(QStringLiteral("snapvane --shot")),
                     qPrintable(w.lblHotKeyNote->text()));
            QVERIFY(w.lblHotKeyNote->text().contains(QStringLiteral("snapvane --toggle")));
        }
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
};

QTEST_MAIN(TestWaylandWindow)
#include "tst_wayland_window.moc"
