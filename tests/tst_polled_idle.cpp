#include "desktop/PolledIdle.h"

#include <QtTest>

// Idle watching over a source the test moves by hand: "input" sets the idle
// time back to 0, time passes by the source's own clock.
class TestPolledIdle : public QObject {
    Q_OBJECT
private slots:
    void idleAfterThresholdThenBackAtInput();
    void stoppedWatchReportsNothing();
    void silentSourceIsNotIdle();
};

namespace {

// Milliseconds since the last "input" by a real clock.
struct Input {
    QElapsedTimer since;
    bool answers = true;
    Input() { since.start(); }
    qint64 operator()() const { return answers ? since.elapsed() : -1; }
};

} // namespace

void TestPolledIdle::idleAfterThresholdThenBackAtInput() {
    Input input;
    PolledIdle idle([&] { return input(); });
    QSignalSpy changes(&idle, &PolledIdle::Changed);
    // How long after the last input each change came.
    QList<qint64> after;
    connect(&idle, &PolledIdle::Changed, this, [&] { after.append(input.since.elapsed()); });
    idle.Watch(300);
    QVERIFY(!idle.Idle());
    QVERIFY(changes.isEmpty());
    // Input before the time runs out moves it on.
    QTest::qWait(150);
    input.since.restart();
    QTRY_COMPARE(changes.size(), 1);
    QVERIFY2(after.at(0) >= 300, qPrintable(QString::number(after.at(0))));
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(idle.Idle());
    input.since.restart();
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QVERIFY(!idle.Idle());
}

void TestPolledIdle::stoppedWatchReportsNothing() {
    Input input;
    int asked = 0;
    PolledIdle idle([&] {
        ++asked;
        return input();
    });
    QSignalSpy changes(&idle, &PolledIdle::Changed);
    idle.Watch(100);
    QTRY_COMPARE(changes.size(), 1);
    // Stopping while idle says "not idle" once, then asks no more.
    idle.Watch(0);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    const int askedThen = asked;
    QTest::qWait(3 * PolledIdle::kResumeCheckMs);
    QCOMPARE(asked, askedThen);
    QCOMPARE(changes.size(), 2);
}

void TestPolledIdle::silentSourceIsNotIdle() {
    Input input;
    input.answers = false;
    PolledIdle idle([&] { return input(); });
    QSignalSpy changes(&idle, &PolledIdle::Changed);
    idle.Watch(50);
    QTest::qWait(300);
    QVERIFY(changes.isEmpty());
    // It answers again, already idle for longer than the threshold.
    input.answers = true;
    QTRY_COMPARE(changes.size(), 1);
}

QTEST_GUILESS_MAIN(TestPolledIdle)
#include "tst_polled_idle.moc"
