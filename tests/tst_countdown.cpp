// The capture countdown on its own, with a fake clock: what it shows tick by
// tick, which ticks shoot and how they are stamped, what a text that is no
// number and a failed shot do, and the read-ahead before a shooting tick.
#include "app/Countdown.h"
#include "common/AppError.h"
#include "common/Clock.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>

namespace {

const QDateTime kSentinel(QDate(1990, 1, 1), QTime(0, 0));
const QDateTime kStart(QDate(2015, 12, 22), QTime(9, 0, 0, 250));

// A countdown on a tick timer of its own, at the start of a run, with a
// clock that moves only when told.
struct Fixture {
    QTimer ticks;
    int lead = 0;
    Countdown countdown{&ticks, [this] { return lead; }};
    QDateTime now = kStart;
    QList<QDateTime> shots;
    bool failShot = false;

    Fixture() {
        ticks.setInterval(1000);
        Clock::SetSourceForTests([this] { return now; });
        countdown.NewRun(kSentinel);
    }
    ~Fixture() { Clock::SetSourceForTests(nullptr); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // One tick, one second later on the clock.
    void Tick(const QString& interval) {
        now = now.addSecs(1);
        countdown.Tick(interval, [this](const QDateTime& stamp) {
            shots << stamp;
            if (failShot)
                throw EFileError(QStringLiteral("no folder"));
        });
    }
    // What `ticks` ticks show, a shooting tick marked with "*".
    QString Run(const QString& interval, int ticksToRun) {
        QStringList shown;
        for (int i = 0; i < ticksToRun; ++i) {
            const qsizetype before = shots.size();
            Tick(interval);
            shown << countdown.Shown() + (shots.size() > before ? QStringLiteral("*") : QString());
        }
        return shown.join(QLatin1Char(' '));
    }
};

// The local time zone, for as long as it lives.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
        : m_saved(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

class TestCountdown : public QObject {
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void stampsFollowTheirChain();
    void chainAddsWallClockTime();
    void textThatIsNoNumber_data();
    void textThatIsNoNumber();
    void failedShotTriesAgainOneIntervalOn();
    void shotDueWithin_data();
    void shotDueWithin();
    void readAheadOnlyBeforeShootingTick();
};

void TestCountdown::counts_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("shown"); // before the first tick
    QTest::addColumn<QString>("ticks");

    QTest::newRow("3") << "3"
                       << "3"
                       << "2 1 3* 2 1 3*";
    QTest::newRow("1 shoots every tick") << "1"
                                         << "1"
                                         << "1* 1* 1*";
    QTest::newRow("0 counts below zero") << "0"
                                         << "0"
                                         << "-1 -2 -3 -4";
    // Shown as typed until the first tick reads it.
    QTest::newRow("leading zero") << "010"
                                  << "010"
                                  << "9 8 7";
    QTest::newRow("leading zero after a shot") << "02"
                                               << "02"
                                               << "1 2* 1 2*";
}

void TestCountdown::counts() {
    QFETCH(QString, interval);
    QFETCH(QString, shown);
    QFETCH(QString, ticks);
    Fixture fx;
    fx.countdown.Restart(interval);
    QCOMPARE(fx.countdown.Shown(), shown);
    QCOMPARE(fx.Run(interval, int(ticks.count(QLatin1Char(' '))) + 1), ticks);
}

void TestCountdown::stampsFollowTheirChain() {
    Fixture fx;
    fx.countdown.Restart(QStringLiteral("10"));
    fx.Run(QStringLiteral("10"), 10);
    // The first shot of a run takes the clock's time.
    QCOMPARE(fx.shots, QList<QDateTime>{fx.now});
    const QDateTime first = fx.now;
    QCOMPARE(fx.countdown.LastAutoShotTime(), first);

    // An edit to 30 when the count is at 4 restarts the count, not the
    // chain; the clock running late does not move the stamps either.
    fx.Run(QStringLiteral("10"), 6);
    QCOMPARE(fx.countdown.Shown(), QStringLiteral("4"));
    fx.countdown.Restart(QStringLiteral("30"));
    fx.now = fx.now.addMSecs(3500);
    QCOMPARE(fx.Run(QStringLiteral("30"), 30).section(QLatin1Char(' '), -2),
             QStringLiteral("1 30*"));
    QCOMPARE(fx.shots.size(), 2);
    QCOMPARE(fx.shots.last(), first.addSecs(30));
    QCOMPARE(fx.countdown.LastAutoShotTime(), first.addSecs(30));

    // A new run starts from the clock again.
    fx.countdown.NewRun(kSentinel);
    QCOMPARE(fx.countdown.LastAutoShotTime(), kSentinel);
    fx.now = fx.now.addSecs(100);
    fx.countdown.Restart(QStringLiteral("1"));
    fx.Tick(QStringLiteral("1"));
    QCOMPARE(fx.shots.last(), fx.now);
}

// The interval is added to the stamp's date and time as they read, so a
// change of daylight saving time does not shift the chain by an hour.
void TestCountdown::chainAddsWallClockTime() {
    const LocalZone berlin("Europe/Berlin");
    Fixture fx;
    fx.countdown.Restart(QStringLiteral("1"));
    // 01:30 summer time; two hours later the clocks have gone back.
    fx.countdown.SetLastAutoShotTime(QDateTime(QDate(2015, 10, 25), QTime(1, 30)));
    fx.Tick(QStringLiteral("7200"));
    QCOMPARE(fx.shots.size(), 1);
    QCOMPARE(fx.shots.first().date(), QDate(2015, 10, 25));
    QCOMPARE(fx.shots.first().time(), QTime(3, 30));
    // And the count starts over from the interval read at the tick.
    QCOMPARE(fx.countdown.Shown(), QStringLiteral("7200"));
}

void TestCountdown::textThatIsNoNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("emptied") << "";
    QTest::newRow("pasted text") << "abc";
    QTest::newRow("beyond 32 bits") << "2147483648";
}

// Every tick fails the same way and changes nothing, until the interval
// holds a number again.
void TestCountdown::textThatIsNoNumber() {
    QFETCH(QString, text);
    Fixture fx;
    fx.countdown.Restart(QStringLiteral("2"));
    fx.Tick(QStringLiteral("2"));
    fx.countdown.Restart(text);
    for (int i = 0; i < 2; ++i) {
        try {
            fx.Tick(text);
            QFAIL("the tick did not fail");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("''") + text +
                                      QStringLiteral("'' is not a valid integer value"));
        }
        QCOMPARE(fx.countdown.Shown(), text);
    }
    QVERIFY(fx.shots.isEmpty());
    fx.countdown.Restart(QStringLiteral("3"));
    QCOMPARE(fx.Run(QStringLiteral("3"), 3), QStringLiteral("2 1 3*"));
}

void TestCountdown::failedShotTriesAgainOneIntervalOn() {
    Fixture fx;
    fx.countdown.Restart(QStringLiteral("2"));
    fx.Run(QStringLiteral("2"), 2);
    const QDateTime first = fx.shots.value(0);
    fx.Tick(QStringLiteral("2"));
    fx.failShot = true;
    QVERIFY_THROWS_EXCEPTION(EFileError, fx.Tick(QStringLiteral("2")));
    // The stamps moved on; the count stays at 1, so the next tick shoots.
    QCOMPARE(fx.countdown.Shown(), QStringLiteral("1"));
    QCOMPARE(fx.countdown.LastAutoShotTime(), first.addSecs(2));
    fx.failShot = false;
    fx.Tick(QStringLiteral("2"));
    QCOMPARE(fx.shots.last(), first.addSecs(4));
    QCOMPARE(fx.countdown.Shown(), QStringLiteral("2"));
}

void TestCountdown::shotDueWithin_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("due");

    QTest::newRow("10 ticks away, within 10") << "10" << 0 << true << 10 << true;
    QTest::newRow("10 ticks away, within 9") << "10" << 0 << true << 9 << false;
    QTest::newRow("typed 010, within 10") << "010" << 0 << true << 10 << true;
    QTest::newRow("next tick, within 1") << "3" << 2 << true << 1 << true;
    QTest::newRow("stopped") << "3" << 2 << false << 10 << false;
    QTest::newRow("counting below zero") << "0" << 1 << true << 10 << false;
    QTest::newRow("no number") << "x" << 0 << true << 10 << false;
}

void TestCountdown::shotDueWithin() {
    QFETCH(QString, interval);
    QFETCH(int, ticks);
    QFETCH(bool, running);
    QFETCH(int, seconds);
    QFETCH(bool, due);
    Fixture fx;
    fx.countdown.Restart(interval);
    fx.Run(interval, ticks);
    if (running)
        fx.countdown.Run();
    QCOMPARE(fx.countdown.Running(), running);
    QCOMPARE(fx.countdown.ShotDueWithin(seconds), due);
}

// Told just before a tick that shoots, when the screen gains from it, and at
// no other time.
void TestCountdown::readAheadOnlyBeforeShootingTick() {
    Fixture fx;
    QSignalSpy due(&fx.countdown, &Countdown::ReadAheadDue);
    fx.countdown.Restart(QStringLiteral("3"));
    fx.countdown.Run();
    fx.lead = 300;
    fx.Tick(QStringLiteral("3"));
    QVERIFY(!fx.countdown.ReadAheadArmed());
    fx.Tick(QStringLiteral("3")); // the next one shoots
    QVERIFY(fx.countdown.ReadAheadArmed());
    fx.Tick(QStringLiteral("3"));
    QCOMPARE(fx.shots.size(), 1);

    // A lead longer than a tick: at once.
    fx.lead = 5000;
    fx.Run(QStringLiteral("3"), 2);
    QTRY_COMPARE(due.size(), 1);

    // Halted before it fires: called off.
    fx.Run(QStringLiteral("3"), 3);
    QVERIFY(fx.countdown.ReadAheadArmed());
    fx.countdown.Halt();
    QVERIFY(!fx.countdown.ReadAheadArmed());

    // Nothing to gain, or no tick to come: never armed.
    fx.countdown.Run();
    fx.lead = 0;
    fx.Run(QStringLiteral("3"), 3);
    QVERIFY(!fx.countdown.ReadAheadArmed());
    fx.countdown.Halt();
    fx.lead = 5000;
    fx.Run(QStringLiteral("3"), 3);
    QVERIFY(!fx.countdown.ReadAheadArmed());
    QTest::qWait(20);
    QCOMPARE(due.size(), 1);
}

QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"
