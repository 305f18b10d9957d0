// KWin's ScreenShot2 grabber inside headless KDE (scripts/with-wayland kde):
// refused without a desktop entry that names the interface and this
// program's path, and then the same pixels as the desktop's own portal.

#include "desktop/wayland/KWinScreenShot2Grabber.h"
#include "desktop/wayland/PortalScreenshotGrabber.h"
#include "support/DesktopCapture.h"
#include "support/GrabWait.h"
#include "support/PatternWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

namespace {

using Availability = KWinScreenShot2Grabber::Availability;

// Probes once and waits for the answer.
Availability Probe(KWinScreenShot2Grabber& grabber, QString* detail = nullptr) {
    bool answered = false;
    Availability availability = Availability::Missing;
    grabber.Probe([&](Availability a, const QString& why) {
        answered = true;
        availability = a;
        if (detail)
            *detail = why;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 30000))
        qWarning() << "no answer to the probe";
    return availability;
}

} // namespace

class TestWaylandKWinScreenshot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void refusedWithoutDesktopEntry();
    void grabThroughDesktopEntry_data();
    void grabThroughDesktopEntry();
    void screensOfTwoOutputs();

private:
    QString EntryPath() const;
    void WriteEntry(const QString& exec);

    PatternWindow m_window;
    // Why KWin offers no screenshots here at all, or empty.
    QString m_noCapture;
};

QString TestWaylandKWinScreenshot::EntryPath() const {
    return QDir::homePath() + QStringLiteral("/.local/share/applications/snapvane-test.desktop");
}

void TestWaylandKWinScreenshot::WriteEntry(const QString& exec) {
    QVERIFY(QDir().mkpath(QFileInfo(EntryPath()).absolutePath()));
    QFile f(EntryPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Desktop Entry]\nType=Application\nName=Snapvane test\nExec=" + exec.toUtf8() +
            "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
}

void TestWaylandKWinScreenshot::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(m_window.ShowAndWait());
    m_noCapture = DesktopCapture::KWinWithoutCapture();
}

void TestWaylandKWinScreenshot::cleanup() {
    QFile::remove(EntryPath());
}

void TestWaylandKWinScreenshot::refusedWithoutDesktopEntry() {
    KWinScreenShot2Grabber grabber;
    QString detail;
    if (!m_noCapture.isEmpty()) {
        // Told as a missing service, which the program passes over.
        QCOMPARE(Probe(grabber, &detail), Availability::Missing);
        QVERIFY(!detail.isEmpty());
        QSKIP(qPrintable(m_noCapture));
    }
    QCOMPARE(Probe(grabber, &detail), Availability::NotAuthorized);
    QVERIFY(!detail.isEmpty());
    // An entry for another program does not let this one in.
    WriteEntry(QStringLiteral("/usr/bin/true"));
    QCOMPARE(Probe(grabber), Availability::NotAuthorized);
}

void TestWaylandKWinScreenshot::grabThroughDesktopEntry_data() {
    QTest::addColumn<bool>("pointer");
    QTest::newRow("without pointer") << false;
    QTest::newRow("with pointer") << true;
}

void TestWaylandKWinScreenshot::grabThroughDesktopEntry() {
    QFETCH(bool, pointer);
    if (!m_noCapture.isEmpty())
        QSKIP(qPrintable(m_noCapture));
    // KWin matches the caller's executable against Exec, links resolved.
    WriteEntry(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    KWinScreenShot2Grabber grabber;
    QVERIFY(grabber.CanIncludePointer());
    // The entry is read live; give KWin's application list a moment.
    QVERIFY(QTest::qWaitFor([&] { return Probe(grabber) == Availability::Works; }, 20000));

    QImage picture;
    GrabWait wait;
    grabber.Grab(picture, pointer, wait.Recorder(1));
    grabber.Grab(picture, pointer, wait.Recorder(2));
    QVERIFY(wait.WaitFor(2));
    QCOMPARE(wait.order, (std::vector<int>{1, 2}));
    const ScreenGrabber::Result& r = wait.results.back();
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.image, &picture);
    QCOMPARE(r.pointerDrawn, pointer);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.size(), grabber.PrimaryRect().size());
    QCOMPARE(PatternWindow::Mismatches(picture), 0);
    // Physical pixels, and the desktop's scale with them (SNAPVANE_TEST_SCALE
    // names the one KWin was started with).
    const qreal scale = qEnvironmentVariable("SNAPVANE_TEST_SCALE", QStringLiteral("1")).toDouble();
    QCOMPARE(r.scale, scale);
    QCOMPARE(picture.size(), QGuiApplication::primaryScreen()->geometry().size() * scale);

    // The same screen through the desktop's own portal, which draws the
    // pointer: the same pixels, but for the pointer when it was left out.
    PortalScreenshotGrabber portal;
    QImage reference;
    GrabWait portalWait;
    portal.Grab(reference, false, portalWait.Recorder());
    QVERIFY(portalWait.WaitFor(1));
    QVERIFY2(portalWait.results[0].error.isEmpty(), qPrintable(portalWait.results[0].error));
    QCOMPARE(portalWait.results[0].scale, scale);
    if (pointer) {
        QCOMPARE(PatternWindow::Difference(reference, picture), QString());
    } else {
        const QRect cursor = PatternWindow::DifferingRect(reference, picture);
        QCOMPARE(reference.size(), picture.size());
        QVERIFY2(!cursor.isEmpty() && cursor.width() <= 64 && cursor.height() <= 64,
                 qPrintable(PatternWindow::Difference(reference, picture)));
    }

    // Memory given back between shots is taken again by the next one.
    grabber.ReleaseMemory(picture);
    grabber.Grab(picture, pointer, wait.Recorder(3));
    QVERIFY(wait.WaitFor(3));
    QVERIFY(wait.results.back().error.isEmpty());
    QCOMPARE(PatternWindow::Mismatches(picture), 0);
}

// With a second output (SNAPVANE_WAYLAND_OUTPUTS=2), moved away from the
// first to leave a gap: the workspace, the primary and the active screen
// against the portal's picture of the whole desktop.
void TestWaylandKWinScreenshot::screensOfTwoOutputs() {
    if (QGuiApplication::screens().size() != 2)
        QSKIP("needs KDE with two outputs: SNAPVANE_WAYLAND_OUTPUTS=2");
    const QRect second(2000, 100, 1920, 1080);
    QProcess doctor;
    doctor.start(
        QStringLiteral("kscreen-doctor"),
        {QStringLiteral("output.Virtual-1.position.%1,%2").arg(second.x()).arg(second.y())});
    QVERIFY(doctor.waitForFinished(30000));
    QVERIFY(QTest::qWaitFor(
        [&] { return QGuiApplication::screens().constLast()->geometry() == second; }, 20000));
    if (!m_noCapture.isEmpty())
        QSKIP(qPrintable(m_noCapture));

    WriteEntry(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    KWinScreenShot2Grabber grabber;
    QVERIFY(QTest::qWaitFor([&] { return Probe(grabber) == Availability::Works; }, 20000));

    // The portal photographs the workspace, with the pointer.
    PortalScreenshotGrabber portal;
    QImage reference;
    GrabWait portalWait;
    portal.GrabScreens(reference, ScreenChoice::All, false, portalWait.Recorder());
    QVERIFY(portalWait.WaitFor(1));
    QVERIFY2(portalWait.results[0].error.isEmpty(), qPrintable(portalWait.results[0].error));
    const QRect first(0, 0, 1920, 1080);
    QCOMPARE(reference.size(), (first | second).size());

    QImage all;
    QImage primary;
    QImage active;
    GrabWait wait;
    grabber.GrabScreens(all, ScreenChoice::All, true, wait.Recorder(1));
    grabber.GrabScreens(primary, ScreenChoice::Primary, true, wait.Recorder(2));
    grabber.GrabScreens(active, ScreenChoice::UnderPointer, true, wait.Recorder(3));
    QVERIFY(wait.WaitFor(3));
    for (const ScreenGrabber::Result& r : wait.results)
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(wait.results[0].scale, 1.0);

    QCOMPARE(PatternWindow::Difference(reference, all), QString());
    QCOMPARE(all.pixel(1950, 50) & 0xFFFFFF, 0u);  // between the outputs
    QCOMPARE(all.pixel(100, 1150) & 0xFFFFFF, 0u); // below the first
    QCOMPARE(PatternWindow::Difference(reference.copy(first), primary), QString());
    QCOMPARE(PatternWindow::Mismatches(primary), 0);
    // KWin's active screen is the one the pointer is on, wherever it is.
    const QString onFirst = PatternWindow::Difference(reference.copy(first), active);
    const QString onSecond = PatternWindow::Difference(reference.copy(second), active);
    QVERIFY2(onFirst.isEmpty() || onSecond.isEmpty(), qPrintable(onFirst + "; " + onSecond));
}

QTEST_MAIN(TestWaylandKWinScreenshot)
#include "tst_wayland_kwin_screenshot.moc"
