// The way the Wayland backend reads the screen on each headless desktop
// (scripts/with-wayland sway|kde|gnome), and a picture taken that way: the
// first the desktop allows, in the order wlroots screen copy, KWin, portal.
#include "desktop/wayland/KWinScreenShot2Grabber.h"
#include "desktop/wayland/WaylandScreenGrabber.h"
#include "support/DesktopCapture.h"
#include "support/GrabWait.h"
#include "support/PatternWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Way = WaylandScreenGrabber::Way;

QString Desktop() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP");
}

// KWin serves a program only through a desktop entry naming it.
QString EntryPath() {
    return QDir::homePath() + QStringLiteral("/.local/share/applications/snapvane-choice.desktop");
}

bool KWinServesUs() {
    KWinScreenShot2Grabber kwin;
    bool works = false;
    bool answered = false;
    kwin.Probe([&](KWinScreenShot2Grabber::Availability a, const QString&) {
        answered = true;
        works = a == KWinScreenShot2Grabber::Availability::Works;
    });
    return QTest::qWaitFor([&] { return answered; }, 30000) && works;
}

} // namespace

class TestWaylandGrabberChoice : public QObject {
    Q_OBJECT

    PatternWindow m_window;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY2(
            QStringList({QStringLiteral("sway"), QStringLiteral("KDE"), QStringLiteral("GNOME")})
                .contains(Desktop()),
            qPrintable(QStringLiteral("no expectation for the desktop \"%1\"").arg(Desktop())));
        QVERIFY(m_window.ShowAndWait());
    }
    void cleanup() { QFile::remove(EntryPath()); }

    void firstWayThatWorks_data() {
        QTest::addColumn<bool>("entry");
        QTest::addColumn<Way>("way");
        const QString desktop = Desktop();
        if (desktop == QLatin1String("sway")) {
            // The portal answers too, but the screen copy comes first.
            QTest::newRow("sway") << false << Way::Screencopy;
        } else if (desktop == QLatin1String("KDE")) {
            // A build run from its folder is refused by KWin: the portal.
            QTest::newRow("KDE, no desktop entry") << false << Way::Portal;
            QTest::newRow("KDE, installed") << true << Way::KWin;
        } else if (desktop == QLatin1String("GNOME")) {
            QTest::newRow("GNOME") << false << Way::Portal;
        }
    }
    void firstWayThatWorks() {
        QFETCH(bool, entry);
        QFETCH(Way, way);
        // Where KWin cannot capture it offers no service: the portal is
        // chosen, and fails.
        const QString noCapture = DesktopCapture::KWinWithoutCapture();
        if (!noCapture.isEmpty())
            way = Way::Portal;
        if (entry) {
            QVERIFY(QDir().mkpath(QFileInfo(EntryPath()).absolutePath()));
            QFile f(EntryPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QString exe =
                QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
            f.write("[Desktop Entry]\nType=Application\nName=Snapvane choice\nExec=" +
                    exe.toUtf8() + "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
            f.close();
            // KWin reads the entry in its own time.
            if (noCapture.isEmpty())
                QVERIFY(QTest::qWaitFor([] { return KWinServesUs(); }, 20000));
        }

        WaylandScreenGrabber grabber;
        QSignalSpy looked(&grabber, &WaylandScreenGrabber::Looked);
        // Before the look nothing is said about the pointer.
        QVERIFY(grabber.CanIncludePointer());
        QVERIFY(looked.wait(60000));
        QCOMPARE(grabber.Taken(), way);

        // Only the screen copy gains from reading ahead of a scheduled grab.
        QCOMPARE(grabber.PrepareLeadMs() > 0, way == Way::Screencopy);
        grabber.Prepare(true);

        QImage picture;
        GrabWait wait;
        grabber.Grab(picture, true, wait.Recorder());
        QVERIFY(wait.WaitFor(1));
        const ScreenGrabber::Result& r = wait.results.back();
        if (!noCapture.isEmpty()) {
            QVERIFY(!r.error.isEmpty());
            QVERIFY(!r.image);
            QSKIP(qPrintable(noCapture));
        }
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.image, &picture);
        QCOMPARE(picture.size(), grabber.PrimaryRect().size());
        QCOMPARE(PatternWindow::Mismatches(picture), 0);
        // The portal alone cannot draw the pointer, and says so.
        QCOMPARE(r.pointerDrawn, way != Way::Portal);
        QCOMPARE(grabber.CanIncludePointer(), way != Way::Portal);
        QCOMPARE(looked.count(), 1);
    }
};

QTEST_MAIN(TestWaylandGrabberChoice)
#include "tst_wayland_grabber_choice.moc"
