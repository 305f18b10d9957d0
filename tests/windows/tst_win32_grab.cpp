// The screen copy on Windows (under Wine, on an X server): a window of four
// known colours filling the primary monitor is what the grab returns, in
// place in one reused DIB section, and survives the JPEG encoder; the grab
// tells the monitor's density (SNAPVANE_TEST_SCALE names the one the system
// is set to, LogPixels / 96).
#include "capture/JpegEncoder.h"
#include "desktop/win32/Win32ScreenGrabber.h"
#include "support/JpegDecode.h"
#include "support/PatternWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <optional>

namespace {

QImage GrabOnce(Win32ScreenGrabber& grabber, QImage& target, bool pointer) {
    ScreenGrabber::Result got;
    bool called = false;
    grabber.Grab(target, pointer, [&](const ScreenGrabber::Result& result) {
        got = result;
        called = true;
    });
    if (!called || !got.image || !got.error.isEmpty()) {
        qWarning("grab failed: %s", qPrintable(got.error));
        return {};
    }
    return *got.image;
}

} // namespace

class TestWin32Grab : public QObject {
    Q_OBJECT

private slots:
    void primaryRectIsTheScreen();
    void patternGrabbedInPlace();
    void jpegKeepsThePattern();
    void densityOfTheMonitor();
    void everyChoiceOnOneMonitor_data();
    void everyChoiceOnOneMonitor();
    void everyChoiceOnTwoMonitors();

private:
    Win32ScreenGrabber m_grabber;
    QImage m_shot;
};

void TestWin32Grab::primaryRectIsTheScreen() {
    const QRect rect = m_grabber.PrimaryRect();
    QVERIFY(!rect.isEmpty());
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(rect.size(), screen->geometry().size() * screen->devicePixelRatio());
}

void TestWin32Grab::patternGrabbedInPlace() {
    PatternWindow window;
    QVERIFY(window.ShowAndWait());
    QImage first = GrabOnce(m_grabber, m_shot, false);
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), m_grabber.PrimaryRect().size());
    QCOMPARE(first.format(), QImage::Format_RGB32);
    QCOMPARE(PatternWindow::Mismatches(first), 0);

    // The next shot lands in the same memory.
    const uchar* bits = m_shot.constBits();
    first = QImage();
    const QImage second = GrabOnce(m_grabber, m_shot, true);
    QCOMPARE(m_shot.constBits(), bits);
    QCOMPARE(PatternWindow::Mismatches(second), 0);
}

void TestWin32Grab::jpegKeepsThePattern() {
    PatternWindow window;
    QVERIFY(window.ShowAndWait());
    const QImage shot = GrabOnce(m_grabber, m_shot, false);
    QVERIFY(!shot.isNull());
    JpegEncoder encoder;
    encoder.Compress(shot, 90);
    const DecodedJpeg decoded = DecodeJpeg(encoder.Data(), encoder.Size());
    QVERIFY2(decoded.ok, qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), shot.size());
    QCOMPARE(PatternWindow::Mismatches(decoded.image.convertToFormat(QImage::Format_RGB32)), 0);
}

void TestWin32Grab::densityOfTheMonitor() {
    const qreal expected =
        qEnvironmentVariable("SNAPVANE_TEST_SCALE", QStringLiteral("1")).toDouble();
    std::optional<ScreenGrabber::Result> got;
    m_grabber.Grab(m_shot, false, [&](const ScreenGrabber::Result& result) { got = result; });
    QVERIFY(got && got->image);
    QCOMPARE(got->scale, expected);
    // The window is drawn at the same density, and the picture has every
    // physical pixel of the monitor.
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), expected);
    QCOMPARE(got->image->size(), screen->geometry().size() * expected);
}

void TestWin32Grab::everyChoiceOnOneMonitor_data() {
    QTest::addColumn<ScreenChoice>("screens");
    QTest::newRow("all") << ScreenChoice::All;
    QTest::newRow("under pointer") << ScreenChoice::UnderPointer;
}

// On one monitor (Wine's view of Xvfb, which has one RandR output) every
// choice is the primary monitor, whole and unblackened.
void TestWin32Grab::everyChoiceOnOneMonitor() {
    QFETCH(ScreenChoice, screens);
    if (GetSystemMetrics(SM_CMONITORS) != 1)
        QSKIP("one monitor only");
    PatternWindow window;
    QVERIFY(window.ShowAndWait());
    QVERIFY(m_grabber.CannotTake(screens).isEmpty());
    std::optional<ScreenGrabber::Result> got;
    m_grabber.GrabScreens(m_shot, screens, false,
                          [&](const ScreenGrabber::Result& result) { got = result; });
    QVERIFY(got);
    QVERIFY2(got->image, qPrintable(got->error));
    QCOMPARE(got->image->size(), m_grabber.PrimaryRect().size());
    QCOMPARE(PatternWindow::Mismatches(*got->image), 0);
}

// Two monitors of different sizes side by side (tst_win32_grab_two: Xorg
// with the dummy driver, one output each), each showing the pattern: every
// choice is exactly the pixels of its monitors as Qt's own copy of each
// screen has them, in place, and black where no monitor is.
void TestWin32Grab::everyChoiceOnTwoMonitors() {
    if (GetSystemMetrics(SM_CMONITORS) != 2)
        QSKIP("needs two monitors (with-display --monitors)");
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QScreen* primary = QGuiApplication::primaryScreen();
    QScreen* other = screens.at(screens.at(0) == primary ? 1 : 0);
    QCOMPARE(primary->geometry(), QRect(0, 0, 1920, 1080));
    QCOMPARE(other->geometry(), QRect(1920, 0, 1280, 720));
    PatternWindow onPrimary;
    PatternWindow onOther;
    QVERIFY(onPrimary.ShowAndWait(primary));
    QVERIFY(onOther.ShowAndWait(other));
    const QImage primaryPixels =
        primary->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage otherPixels = other->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(PatternWindow::Mismatches(primaryPixels), 0);
    QCOMPARE(PatternWindow::Mismatches(otherPixels), 0);

    const auto grab = [&](ScreenChoice choice) {
        QImage shot;
        std::optional<ScreenGrabber::Result> got;
        m_grabber.GrabScreens(shot, choice, false,
                              [&](const ScreenGrabber::Result& result) { got = result; });
        if (!got || !got->image) {
            qWarning("grab failed: %s", got ? qPrintable(got->error) : "no answer");
            return QImage();
        }
        return got->image->copy(); // the section is reused by the next grab
    };
    QCOMPARE(PatternWindow::Difference(grab(ScreenChoice::Primary), primaryPixels), QString());

    // The pointer's monitor, wherever on it the pointer is.
    QVERIFY(SetCursorPos(2500, 600));
    QCOMPARE(PatternWindow::Difference(grab(ScreenChoice::UnderPointer), otherPixels), QString());
    QVERIFY(SetCursorPos(100, 1000));
    QCOMPARE(PatternWindow::Difference(grab(ScreenChoice::UnderPointer), primaryPixels), QString());

    const QImage all = grab(ScreenChoice::All);
    QCOMPARE(all.size(), QSize(3200, 1080));
    QCOMPARE(PatternWindow::Difference(all.copy(0, 0, 1920, 1080), primaryPixels), QString());
    QCOMPARE(PatternWindow::Difference(all.copy(1920, 0, 1280, 720), otherPixels), QString());
    QImage gap(1280, 360, QImage::Format_RGB32);
    gap.fill(Qt::black);
    QCOMPARE(PatternWindow::Difference(all.copy(1920, 720, 1280, 360), gap), QString());
}

QTEST_MAIN(TestWin32Grab)
#include "tst_win32_grab.moc"
