// The Screenshot portal grabber against the desktop's real portal, inside a
// headless desktop (scripts/with-wayland): the picture holds what is on the
// screen, the portal's file is gone afterwards, shots never overlap, and an
// unanswered permission question ends in a clear failure, not a hang.

#include "desktop/wayland/PortalScreenshotGrabber.h"
#include "support/DesktopCapture.h"
#include "support/GrabWait.h"
#include "support/PatternWindow.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <set>

namespace {

// Picture files in the folders the portals write into.
std::set<QString> PortalFiles() {
    std::set<QString> files;
    for (const QString& folder : {QDir::homePath(), QDir::homePath() + QStringLiteral("/Pictures"),
                                  QStringLiteral("/tmp")}) {
        QDirIterator it(folder, {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
        while (it.hasNext())
            files.insert(it.next());
    }
    return files;
}

// Whether GNOME Shell shows its overview (which hides every window); it is
// closed, through the same property, when `close` is set.
bool OverviewOpen(bool close = false) {
    const QString shell = QStringLiteral("org.gnome.Shell");
    const QString property = QStringLiteral("OverviewActive");
    QDBusInterface properties(shell, QStringLiteral("/org/gnome/Shell"),
                              QStringLiteral("org.freedesktop.DBus.Properties"));
    const QDBusReply<QDBusVariant> open = properties.call(QStringLiteral("Get"), shell, property);
    if (!open.isValid() || !open.value().variant().toBool())
        return false;
    if (close)
        properties.call(QStringLiteral("Set"), shell, property,
                        QVariant::fromValue(QDBusVariant(false)));
    return true;
}

bool OnDesktop(const char* name) {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .contains(QLatin1String(name), Qt::CaseInsensitive);
}

} // namespace

class TestWaylandPortalGrab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void grabShowsTheScreen();
    void shotsQueueInOrder();
    void unansweredQuestion();
    void screensOfTwoMonitors();

private:
    PatternWindow m_window;
};

void TestWaylandPortalGrab::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    if (qEnvironmentVariableIsSet("SNAPVANE_EXPECT_QUESTION"))
        return;
    QVERIFY(m_window.ShowAndWait());
    if (!OnDesktop("GNOME"))
        return;
    // The window has drawn its frame full screen, but GNOME Shell may not
    // show it so yet: it eases a new window into place, and its overview
    // shows a small copy of it on a grey background. The shell opens the
    // overview at start only once its background is loaded and its main
    // loop idle, which on a busy machine can come after the harness saw the
    // overview closed and after this window appeared (seen with GNOME 48):
    // it is closed here then. The tests begin once GNOME's own capture
    // shows the window filling the primary screen.
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    const QRect primary =
        QGuiApplication::primaryScreen()->geometry().translated(-desktop.topLeft());
    QString error;
    QImage capture;
    const bool filled = QTest::qWaitFor(
        [&] {
            if (OverviewOpen(true))
                qInfo("GNOME's overview was open: closed");
            capture = DesktopCapture::Portal(&error);
            if (capture.isNull())
                return false;
            return PatternWindow::Mismatches(capture.copy(primary)) == 0;
        },
        60000);
    QVERIFY2(filled,
             qPrintable(capture.isNull()
                            ? error
                            : QStringLiteral("GNOME's own capture never showed the pattern "
                                             "window filling the primary screen%1")
                                  .arg(OverviewOpen() ? QStringLiteral(": the overview is open")
                                                      : QString())));
}

void TestWaylandPortalGrab::grabShowsTheScreen() {
    if (qEnvironmentVariableIsSet("SNAPVANE_EXPECT_QUESTION"))
        QSKIP("the portal waits for the user's answer here");
    const std::set<QString> before = PortalFiles();
    PortalScreenshotGrabber grabber;
    QVERIFY(!grabber.CanIncludePointer());
    QImage picture;
    GrabWait wait;
    grabber.Grab(picture, true, wait.Recorder());
    QVERIFY(wait.WaitFor(1));
    const ScreenGrabber::Result& r = wait.results.front();
    const QString noCapture = DesktopCapture::KWinWithoutCapture();
    if (!noCapture.isEmpty()) {
        // A desktop that cannot capture: a failure in words, no picture, no file.
        QVERIFY(!r.error.isEmpty());
        QVERIFY(!r.image);
        QCOMPARE(PortalFiles(), before);
        QSKIP(qPrintable(noCapture));
    }
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.image, &picture);
    QVERIFY(!r.pointerDrawn);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.size(), grabber.PrimaryRect().size());
    QCOMPARE(PatternWindow::Mismatches(picture), 0);
    // Read and removed: the folders hold what they held before.
    QCOMPARE(PortalFiles(), before);

    // The desktop's own capture, where there is one, has the same pixels.
    if (OnDesktop("sway")) {
        QProcess grim;
        grim.start(QStringLiteral("grim"),
                   {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
        QVERIFY(grim.waitForFinished(20000));
        QImage reference = QImage::fromData(grim.readAllStandardOutput(), "PPM");
        QVERIFY(!reference.isNull());
        reference.convertTo(QImage::Format_RGB32);
        QCOMPARE(PatternWindow::Difference(picture, reference), QString());
    }
}

void TestWaylandPortalGrab::shotsQueueInOrder() {
    if (qEnvironmentVariableIsSet("SNAPVANE_EXPECT_QUESTION"))
        QSKIP("the portal waits for the user's answer here");
    // Asked at once, as two ticks close together would: KDE names its files
    // by the second, so overlapping shots would share one file.
    const QString noCapture = DesktopCapture::KWinWithoutCapture();
    if (!noCapture.isEmpty())
        QSKIP(qPrintable(noCapture));
    const std::set<QString> before = PortalFiles();
    PortalScreenshotGrabber grabber;
    QImage first, second, third;
    GrabWait wait;
    grabber.Grab(first, false, wait.Recorder(1));
    grabber.Grab(second, false, wait.Recorder(2));
    grabber.Grab(third, false, wait.Recorder(3));
    QVERIFY(wait.WaitFor(3));
    QCOMPARE(wait.order, (std::vector<int>{1, 2, 3}));
    for (const ScreenGrabber::Result& r : wait.results)
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(wait.results[1].image, &second);
    for (const QImage* image : {&first, &second, &third})
        QCOMPARE(PatternWindow::Mismatches(*image), 0);
    QCOMPARE(PortalFiles(), before);
}

void TestWaylandPortalGrab::unansweredQuestion() {
    if (!qEnvironmentVariableIsSet("SNAPVANE_EXPECT_QUESTION"))
        QSKIP("only where the desktop asks the user first");
    // A short wait stands for the grabber's long one.
    PortalScreenshotGrabber grabber(QDBusConnection::sessionBus(), std::chrono::seconds(3));
    QImage picture;
    GrabWait wait;
    grabber.Grab(picture, false, wait.Recorder(1));
    grabber.Grab(picture, false, wait.Recorder(2));
    QVERIFY(wait.WaitFor(2));
    QCOMPARE(wait.order, (std::vector<int>{1, 2}));
    const QString hint = QStringLiteral("Allow Applications to Take Screenshots?");
    QVERIFY(!wait.results[0].image);
    QVERIFY2(wait.results[0].error.contains(hint), qPrintable(wait.results[0].error));
    QVERIFY(wait.results[0].lasting);
    // The shot behind it waits for the same question's answer, and fails
    // with the same words, marked as lasting: the window tells them once.
    QVERIFY(!wait.results[1].image);
    QCOMPARE(wait.results[1].error, wait.results[0].error);
    QVERIFY(wait.results[1].lasting);
    // A later shot asks no second question: it too waits for the answer.
    grabber.Grab(picture, false, wait.Recorder(3));
    QVERIFY(wait.WaitFor(3));
    QCOMPARE(wait.results[2].error, wait.results[0].error);
    QVERIFY(wait.results[2].lasting);
}

// With a second, smaller monitor (SNAPVANE_WAYLAND_OUTPUTS=2): the portal's
// picture spans both, the primary is its part, the pointer's is not known.
void TestWaylandPortalGrab::screensOfTwoMonitors() {
    if (QGuiApplication::screens().size() != 2)
        QSKIP("needs two monitors: SNAPVANE_WAYLAND_OUTPUTS=2");
    PortalScreenshotGrabber grabber;
    QImage all;
    QImage primary;
    QImage pointer;
    // Refused at once, without asking the portal.
    GrabWait refusal;
    grabber.GrabScreens(pointer, ScreenChoice::UnderPointer, false, refusal.Recorder());
    QCOMPARE(refusal.results.size(), std::size_t(1));
    const ScreenGrabber::Result& refused = refusal.results[0];
    QCOMPARE(refused.error, grabber.CannotTake(ScreenChoice::UnderPointer));
    QVERIFY(!refused.error.isEmpty());
    QVERIFY(refused.lasting);
    QVERIFY(pointer.isNull());

    GrabWait wait;
    grabber.GrabScreens(all, ScreenChoice::All, false, wait.Recorder(1));
    grabber.GrabScreens(primary, ScreenChoice::Primary, false, wait.Recorder(2));
    QVERIFY(wait.WaitFor(2));
    QCOMPARE(wait.order, (std::vector<int>{1, 2}));
    QVERIFY2(wait.results[0].error.isEmpty(), qPrintable(wait.results[0].error));
    QVERIFY2(wait.results[1].error.isEmpty(), qPrintable(wait.results[1].error));

    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    const QRect first = QGuiApplication::primaryScreen()->geometry().translated(-desktop.topLeft());
    QCOMPARE(all.size(), desktop.size());
    QCOMPARE(wait.results[0].scale, 1.0);
    QCOMPARE(primary.size(), first.size());
    QCOMPARE(PatternWindow::Mismatches(primary), 0);
    QCOMPARE(PatternWindow::Mismatches(all.copy(first)), 0);
    // Beside the primary and below the smaller one: no monitor there.
    const QScreen* other = QGuiApplication::screens().at(
        QGuiApplication::screens().at(0) == QGuiApplication::primaryScreen() ? 1 : 0);
    const QRect second = other->geometry().translated(-desktop.topLeft());
    QCOMPARE(second.size(), QSize(1280, 720));
    QCOMPARE(all.pixel(second.left() + 10, second.bottom() + 10) & 0xFFFFFF, 0u);
}

QTEST_MAIN(TestWaylandPortalGrab)
#include "tst_wayland_portal_grab.moc"
