// The main window on the Wayland backend inside each headless desktop
// (scripts/with-wayland sway|kde|gnome): a shot through the way the desktop
// allows, the note where that way cannot show the pointer, the stamp as
// large as the desktop's scale makes it (SNAPVANE_TEST_SCALE names the scale
// the desktop was started with), and what the hotkey tab says about the
// desktop's keys.
#include "app/ufrmMain.h"
#include "desktop/Platform.h"
#include "support/DesktopCapture.h"
#include "support/KdeKeys.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

struct Window {
    static void Shoot(TfrmMain& w, const QDateTime& stamp) {
        w.Guard([&] { w.ShootStamped(stamp); });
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

    // A window on the desktop's grabber; keys of our own, so nothing else
    // speaks in the status bar.
    static std::unique_ptr<TfrmMain> DesktopWindow() {
        Platform platform = CreatePlatform();
        platform.hotkeys = std::make_unique<FakeHotkeys>();
        return std::make_unique<TfrmMain>(std::move(platform), std::make_unique<FakeDialogs>());
    }

    // The picture of a shot stamped `stamp` (the fixture's clock is on the
    // same day).
    QString PictureOf(const QDateTime& stamp) const {
        return m_fx->Dir() + stamp.toString(QStringLiteral("/yyyy-MM-dd/HH：mm：ss")) +
               QStringLiteral(".jpg");
    }

    // A shot stamped `stamp`, waited for.
    void Shoot(TfrmMain& w, const QDateTime& stamp) {
        const QString file = PictureOf(stamp);
        Window::Shoot(w, stamp);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file) || !m_fx->errors.isEmpty(), 60000);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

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
        const auto w = DesktopWindow();
        const QString noCapture = DesktopCapture::KWinWithoutCapture();
        if (!noCapture.isEmpty()) {
            // The shot fails, and the user is told.
            Window::Shoot(*w, kStamp);
            QVERIFY(QTest::qWaitFor([&] { return !m_fx->errors.isEmpty(); }, 60000));
            QVERIFY(!QFileInfo::exists(PictureOf(kStamp)));
            QSKIP(qPrintable(noCapture));
        }
        Shoot(*w, kStamp);
        if (QTest::currentTestFailed())
            return;
        // The screen copy (sway) draws the pointer; the portal (KDE, run from
        // its folder, and GNOME) cannot, and that is said once.
        const QString success = QStringLiteral(" 截屏成功 (时间: 09:05:03)");
        if (OnSway()) {
            QCOMPARE(w->Message(), success);
            QVERIFY(Control<QCheckBox>(*w, "chkIncludeCur")->toolTip() != kNoPointer);
        } else {
            QCOMPARE(w->Message(), success + QStringLiteral("; ") + kNoPointer);
            QCOMPARE(Control<QCheckBox>(*w, "chkIncludeCur")->toolTip(), kNoPointer);
        }
        Shoot(*w, kStamp.addSecs(1));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->Message(), success);
    }

    // A 40-point capital M covers on the picture what it covers on the
    // screen, in physical pixels: twice the height of an ordinary screen's
    // at scale 2.
    void stampAtScreenDensity() {
        const qreal scale =
            qEnvironmentVariable("SNAPVANE_TEST_SCALE", QStringLiteral("1")).toDouble();
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), scale);
        const QString noCapture = DesktopCapture::KWinWithoutCapture();
        if (!noCapture.isEmpty())
            QSKIP(qPrintable(noCapture));
        m_fx->WriteConfig({QStringLiteral("RootSavePath=") + m_fx->Dir(),
                           QStringLiteral("AutoCapture=False"), QStringLiteral("SysAutorun=False"),
                           QStringLiteral("IncludeCur=False"), QStringLiteral("MarkPosition=0"),
                           QStringLiteral("MarkHorPix=30"), QStringLiteral("MarkVerPix=20"),
                           QStringLiteral("MarkPreText=M"), QStringLiteral("MarkSufText="),
                           QStringLiteral("MarkDate=0"), QStringLiteral("MarkTime=0"),
                           QStringLiteral("MarkSize=40"), QStringLiteral("MarkColor=clRed")});
        const auto w = DesktopWindow();
        Shoot(*w, kStamp);
        if (QTest::currentTestFailed())
            return;
        QImage picture;
        QVERIFY(picture.load(PictureOf(kStamp), "JPEG"));
        // Every physical pixel of the screen.
        QCOMPARE(picture.size(), screen->geometry().size() * scale);

        // A capital M of 40 points is about 38 px high on a 96-dpi screen.
        const QRect ordinary = OrdinaryStampInk(*w, QStringLiteral("M "), QPoint(30, 20));
        QVERIFY2(ordinary.height() >= 36 && ordinary.height() <= 41,
                 qPrintable(QString::number(ordinary.height())));
        const QRect found =
            InkOf(picture.copy(0, 0, int(300 * scale), int(300 * scale)), [](QRgb c) {
                return qRed(c) > 150 && qRed(c) - std::max(qGreen(c), qBlue(c)) > 90;
            });
        const QString mismatch = ScaledInkMismatch(found, ordinary, scale);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void hotkeyTabSaysWhatTheDesktopKeeps() {
        TfrmMain w(CreatePlatform(), std::make_unique<FakeDialogs>());
        // The desktop answers later, refusing Ctrl+F3 or Ctrl+F4 (the
        // defaults): KDE keeps both, the others bind nothing.
        QTRY_VERIFY_WITH_TIMEOUT(w.Message().startsWith(QStringLiteral("设置设置失败: Ctrl+F")),
                                 60000);
        if (OnKde()) {
            QVERIFY2(
                Control<QLabel>(w, "lblHotKeyNote")->text().contains(QStringLiteral("Ctrl+F1~F4")),
                qPrintable(Control<QLabel>(w, "lblHotKeyNote")->text()));
        } else {
            // No portal for keys: the commands to bind instead.
            QVERIFY2(Control<QLabel>(w, "lblHotKeyNote")
                         ->text()
                         .contains(QStringLiteral("snapvane --shot")),
                     qPrintable(Control<QLabel>(w, "lblHotKeyNote")->text()));
            QVERIFY(Control<QLabel>(w, "lblHotKeyNote")
                        ->text()
                        .contains(QStringLiteral("snapvane --toggle")));
        }
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
};

QTEST_MAIN(TestWaylandWindow)
#include "tst_wayland_window.moc"
