// Skipping unchanged screens: what counts as a change against the last
// saved screen, what does not, and the forced picture.
#include "capture/ChangeDetector.h"

#include <QPainter>
#include <QtTest>

namespace {

using Verdict = ChangeDetector::Verdict;
constexpr qint64 kMinute = 60'000;

// A desktop-like screen: a gradient, a panel, windows with lines of "text".
QImage Desktop(QSize size = {1920, 1080}) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(30, 60, 120));
    sky.setColorAt(1, QColor(120, 160, 200));
    p.fillRect(image.rect(), sky);
    p.fillRect(0, 0, size.width(), 28, QColor(40, 40, 40));
    p.fillRect(100, 80, 900, 700, Qt::white);
    for (int y = 100; y < 760; y += 20)
        p.fillRect(120, y, 300 + (y * 37) % 500, 10, QColor(20, 20, 20));
    return image;
}

void Fill(QImage& image, const QRect& rect, QColor color) {
    QPainter(&image).fillRect(rect, color);
}

} // namespace

class TestChangeDetector : public QObject {
    Q_OBJECT

private slots:
    void unchangedSkipsButTheForcedOne();
    void changes_data();
    void changes();
    void smallChangesAddUp();
    void blinkingNeverAddsUp();
    void ownWindowIsLeftOut();
    void rememberedShotIsTheNewBase();
    void sizeChangeSaves();
};

void TestChangeDetector::unchangedSkipsButTheForcedOne() {
    ChangeDetector detector;
    const QImage screen = Desktop();
    QCOMPARE(detector.Judge(screen, {}, 0, 10).verdict, Verdict::First);
    detector.Accept(0);
    // Every 15 s for 10 minutes: nothing written until the forced one.
    qint64 now = 0;
    for (now = 15'000; now < 10 * kMinute; now += 15'000)
        QCOMPARE(detector.Judge(screen, {}, now, 10).verdict, Verdict::Skip);
    QCOMPARE(detector.Judge(screen, {}, now, 10).verdict, Verdict::Forced);
    detector.Accept(now);
    QCOMPARE(detector.Judge(screen, {}, now + 15'000, 10).verdict, Verdict::Skip);
    // The wait is counted from the last saved picture, in whole minutes.
    QCOMPARE(detector.Judge(screen, {}, now + kMinute, 1).verdict, Verdict::Forced);
}

void TestChangeDetector::changes_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("changed");
    QTest::addColumn<bool>("saves");

    const QSize fullHd(1920, 1080);
    const QSize small(1366, 768);
    // A caret across tile borders, a panel clock with the date, a pointer.
    QTest::newRow("caret") << fullHd << QRect(127, 111, 2, 20) << false;
    QTest::newRow("panel clock") << fullHd << QRect(1705, 2, 200, 24) << false;
    QTest::newRow("panel clock on a small screen") << small << QRect(1150, 2, 200, 24) << false;
    QTest::newRow("pointer") << fullHd << QRect(500, 500, 32, 32) << false;
    QTest::newRow("one line typed") << fullHd << QRect(120, 300, 600, 16) << false;
    QTest::newRow("a dialog") << fullHd << QRect(700, 400, 320, 240) << true;
    QTest::newRow("a dialog on a small screen") << small << QRect(500, 300, 320, 240) << true;
    QTest::newRow("a video area") << fullHd << QRect(1100, 300, 640, 360) << true;
    // A 1366-pixel screen ends in a tile 6 pixels wide.
    QTest::newRow("narrow last column") << small << QRect(1360, 0, 6, 768) << false;
}

void TestChangeDetector::changes() {
    QFETCH(QSize, screen);
    QFETCH(QRect, changed);
    QFETCH(bool, saves);

    ChangeDetector detector;
    QImage image = Desktop(screen);
    detector.Judge(image, {}, 0, 10);
    detector.Accept(0);
    Fill(image, changed, QColor(250, 120, 0));
    const ChangeDetector::Judgement j = detector.Judge(image, {}, 15'000, 10);
    QCOMPARE(j.verdict, saves ? Verdict::Changed : Verdict::Skip);
    QVERIFY(j.changedShare > 0); // seen, however small
}

void TestChangeDetector::smallChangesAddUp() {
    ChangeDetector detector;
    QImage image = Desktop();
    detector.Judge(image, {}, 0, 10);
    detector.Accept(0);
    // A few words typed each tick, a line at a time: each tick alone is
    // far under the share, together they pass it.
    int ticks = 0;
    double share = 0;
    for (int x = 120; x < 1000; x += 60) {
        for (int y = 400; y < 760; y += 20) {
            Fill(image, QRect(x, y, 60, 12), Qt::black);
            ++ticks;
            const auto j = detector.Judge(image, {}, ticks * 15'000, 1440);
            QVERIFY(j.changedShare >= share); // against the saved screen: only grows
            share = j.changedShare;
            if (j.save())
                break;
        }
        if (share >= ChangeDetector::kChangedShare)
            break;
    }
    QVERIFY(share >= ChangeDetector::kChangedShare);
    QVERIFY2(ticks > 5, qPrintable(QString::number(ticks)));
    detector.Accept(ticks * 15'000);
    // Judged against the new picture, the same screen is unchanged.
    QCOMPARE(detector.Judge(image, {}, ticks * 15'000 + 15'000, 1440).verdict, Verdict::Skip);
}

void TestChangeDetector::blinkingNeverAddsUp() {
    ChangeDetector detector;
    QImage image = Desktop();
    const QImage saved = image;
    detector.Judge(image, {}, 0, 1440);
    detector.Accept(0);
    // A caret blinking, a clock ticking, a pointer moving about (drawn into
    // the grab, as a compositor may) for an hour of ticks.
    for (int tick = 1; tick < 240; ++tick) {
        image = saved;
        if (tick % 2)
            Fill(image, QRect(127, 111, 2, 20), Qt::black);
        Fill(image, QRect(1705, 2, 200 * (tick % 7) / 6, 24), Qt::white);
        Fill(image, QRect((tick * 97) % 1800, (tick * 53) % 1000, 32, 32), Qt::magenta);
        QCOMPARE(detector.Judge(image, {}, tick * 15'000, 1440).verdict, Verdict::Skip);
    }
}

void TestChangeDetector::ownWindowIsLeftOut() {
    ChangeDetector detector;
    QImage image = Desktop();
    const QRect window(1300, 500, 500, 420);
    detector.Judge(image, window, 0, 10);
    detector.Accept(0);
    // The program's own window changes entirely: its clock and countdown.
    Fill(image, window, Qt::green);
    QCOMPARE(detector.Judge(image, window, 15'000, 10).verdict, Verdict::Skip);
    QCOMPARE(detector.Judge(image, {}, 15'000, 10).verdict, Verdict::Changed);
    // A change beside it still counts.
    Fill(image, QRect(100, 500, 400, 300), Qt::green);
    QCOMPARE(detector.Judge(image, window, 30'000, 10).verdict, Verdict::Changed);
}

void TestChangeDetector::rememberedShotIsTheNewBase() {
    ChangeDetector detector;
    QImage image = Desktop();
    detector.Judge(image, {}, 0, 10);
    detector.Accept(0);
    Fill(image, QRect(100, 100, 800, 600), Qt::red);
    // A shot asked for by the user is written whatever changed; its screen
    // and its time are the new base.
    detector.Remember(image, 9 * kMinute);
    QCOMPARE(detector.Judge(image, {}, 10 * kMinute, 10).verdict, Verdict::Skip);
    QCOMPARE(detector.Judge(image, {}, 19 * kMinute, 10).verdict, Verdict::Forced);
    // A judged screen not written (the write failed) is not the base.
    QImage other = image;
    Fill(other, QRect(0, 0, 1920, 1080), Qt::blue);
    QCOMPARE(detector.Judge(other, {}, 11 * kMinute, 10).verdict, Verdict::Changed);
    QCOMPARE(detector.Judge(image, {}, 11 * kMinute, 10).verdict, Verdict::Skip);
    // Forgotten: the next one is written.
    detector.Reset();
    QCOMPARE(detector.Judge(image, {}, 12 * kMinute, 10).verdict, Verdict::First);
}

void TestChangeDetector::sizeChangeSaves() {
    ChangeDetector detector;
    detector.Judge(Desktop(), {}, 0, 10);
    detector.Accept(0);
    QCOMPARE(detector.Judge(Desktop({1366, 768}), {}, 15'000, 10).verdict, Verdict::First);
    // The byte above the colours is not content (X11 leaves it 0).
    QImage image = Desktop();
    detector.Judge(image, {}, 0, 10);
    detector.Accept(0);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] &= 0x00FF'FFFFu;
    }
    QCOMPARE(detector.Judge(image, {}, 15'000, 10).verdict, Verdict::Skip);
}

QTEST_GUILESS_MAIN(TestChangeDetector)
#include "tst_changedetector.moc"
