// The capture countdown with a fake clock and a fake screen: which ticks
// shoot, how the shots are stamped, and what edits, failures and restarts do.
#include "app/Countdown.h"
#include "app/ErrorGuard.h"
#include "app/ufrmMain.h"
#include "capture/JpegEncoder.h"
#include "capture/ShotBitmap.h"
#include "capture/ShotFiles.h"
#include "support/TestSupport.h"
#include "ui/StatusPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// What the window shows of its schedule.
struct Window {
    static QDateTime ShotTime(TfrmMain& w) { return w.ShotTime(); }
    static QDateTime LastAutoShotTime(TfrmMain& w) { return w.Schedule().LastAutoShotTime(); }
};

namespace {

const QDateTime kStart(QDate(2015, 12, 22), QTime(9, 0, 0, 250));

// A window whose pictures go into the fixture's folder, idle, interval `n`.
std::unique_ptr<TfrmMain> idleWindow(WindowFixture& fx, const QString& interval) {
    fx.WriteConfig({QStringLiteral("RootSavePath=") + fx.Dir() + QStringLiteral("/shots"),
                    QStringLiteral("AutoCapture=False"), QStringLiteral("Interval=") + interval});
    auto w = fx.MakeWindow();
    if (!fx.errors.isEmpty())
        qWarning() << fx.errors;
    return w;
}

// One tick, one second later on the clock.
void tick(WindowFixture& fx, TfrmMain& w) {
    fx.now = fx.now.addSecs(1);
    w.Guard([&] { w.tmrIntervalTimer(); });
}

// Every error box on screen.
QList<QMessageBox*> openBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

} // namespace

class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    void shotsOnEveryIntervalthTick();
    void editWhileRunningRestartsCountdownNotChain();
    void intervalZeroCountsBelowZero();
    void failedShotKeepsNumeralAndAdvancesChain();
    void errorBoxHoldsNoTick();
    void stopAndStartBeginsNewChain();
    void restoredRunIsANewRun();
    void notANumberFailsEveryTick();
    void startedCountdownTicksWithClockAndTrim();
    void screenReadAheadOnlyBeforeShootingTick();
    void shotMemoryKeptWhileNextShotIsNear_data();
    void shotMemoryKeptWhileNextShotIsNear();
    void slowScreenTakesNoSecondRead();
};

void TestScheduler::shotsOnEveryIntervalthTick() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("10"));
    w->btnControlClick();
    QVERIFY(Control<QTimer>(*w, "tmrInterval")->isActive());
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("10"));
    QStringList numerals;
    for (int i = 0; i < 9; ++i) {
        tick(fx, *w);
        numerals << Control<QLabel>(*w, "lblInterval")->text();
    }
    QCOMPARE(numerals.join(' '), QStringLiteral("9 8 7 6 5 4 3 2 1"));
    QCOMPARE(fx.fakes.grabber->grabs, 0);
    tick(fx, *w); // the tenth tick shoots, stamped with the clock
    QCOMPARE(fx.fakes.grabber->grabs, 1);
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("10"));
    const QDateTime first = Window::ShotTime(*w);
    QCOMPARE(first, fx.now);
    // The clock runs late by 3.5 s; the stamps keep their spacing.
    fx.now = fx.now.addMSecs(3500);
    for (int i = 0; i < 10; ++i)
        tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 2);
    QCOMPARE(Window::ShotTime(*w), first.addSecs(10));
    QCOMPARE(Window::LastAutoShotTime(*w), first.addSecs(10));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

void TestScheduler::editWhileRunningRestartsCountdownNotChain() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("10"));
    w->btnControlClick();
    for (int i = 0; i < 10; ++i)
        tick(fx, *w);
    const QDateTime first = Window::ShotTime(*w);
    for (int i = 0; i < 6; ++i)
        tick(fx, *w);
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("4"));
    w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), QStringLiteral("30"));
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("30"));
    for (int i = 0; i < 29; ++i)
        tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 1);
    tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 2);
    // About 36 seconds passed; the stamp is exactly 30 after the previous one.
    QCOMPARE(Window::ShotTime(*w), first.addSecs(30));
}

void TestScheduler::intervalZeroCountsBelowZero() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("0"));
    w->btnControlClick();
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("0"));
    QStringList numerals;
    for (int i = 0; i < 3; ++i) {
        tick(fx, *w);
        numerals << Control<QLabel>(*w, "lblInterval")->text();
    }
    QCOMPARE(numerals.join(' '), QStringLiteral("-1 -2 -3"));
    QCOMPARE(fx.fakes.grabber->grabs, 0);
}

void TestScheduler::failedShotKeepsNumeralAndAdvancesChain() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("2"));
    w->btnControlClick();
    tick(fx, *w);
    tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 1);
    const QDateTime first = Window::ShotTime(*w);
    tick(fx, *w);
    fx.fakes.grabber->fail = true;
    tick(fx, *w); // due, and fails
    QCOMPARE(fx.errors.size(), 1);
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("1"));
    QCOMPARE(Window::LastAutoShotTime(*w), first.addSecs(2));
    QVERIFY(Control<QTimer>(*w, "tmrInterval")->isActive()); // the scheduler keeps running
    fx.fakes.grabber->fail = false;
    tick(fx, *w); // tries again at once, one interval further on
    QCOMPARE(fx.fakes.grabber->grabs, 2);
    QCOMPARE(Window::ShotTime(*w), first.addSecs(4));
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("2"));
}

void TestScheduler::errorBoxHoldsNoTick() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("1"));
    fx.fakes.grabber->rect = QRect(0, 0, 320, 200);
    const QString root = fx.Dir() + QStringLiteral("/shots");
    const QString day = DayFolder(root, kStart.date());
    // A file stands where today's folder must go.
    QVERIFY(QDir().mkpath(root));
    QFile blocker(QDir::cleanPath(day));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetErrorBoxForTests(nullptr); // the real box from here on
    w->show();

    // The countdown's own timer drives the ticks, faster than once a second:
    // it is that timer which a box held inside its handler stops. The stamps
    // keep their own chain of one second.
    Control<QTimer>(*w, "tmrInterval")->setInterval(20);
    // Should the box wait inside the tick, this test waits inside it too:
    // close it now and then, so that the test ends and fails.
    QTimer unblock;
    connect(&unblock, &QTimer::timeout, [] {
        for (QMessageBox* box : openBoxes())
            box->close();
    });
    unblock.start(3000);
    w->btnControlClick();

    // Failures keep coming while the box is open; they go into the one box.
    // (qWaitFor, unlike QTRY, keeps its deadline when an event takes long.)
    QVERIFY(QTest::qWaitFor([&] { return openBoxes().size() == 1 && fx.fakes.grabber->grabs >= 3; },
                            10000));
    unblock.stop();
    const QPointer<QMessageBox> box = openBoxes().first();
    QCOMPARE(box->text(), QStringLiteral("创建目录失败:") + day);
    QCOMPARE(box->icon(), QMessageBox::Critical);

    // The failure goes away while the box is still open. Each failed shot
    // advanced the chain by one interval.
    QVERIFY(QFile::remove(blocker.fileName()));
    const int failed = fx.fakes.grabber->grabs;
    QStringList expected;
    for (int k = 0; k < 4; ++k)
        expected << ShotFileName(kStart.addSecs(failed + k), QStringLiteral(".jpg"));
    QVERIFY(QTest::qWaitFor([&] { return QDir(day).entryList(QDir::Files).size() >= 4; }, 10000));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(QDir(day).entryList(QDir::Files, QDir::Name).mid(0, 4), expected);
    QCOMPARE(openBoxes().size(), 1);

    // OK closes it; the chain goes on where it was.
    box->button(QMessageBox::Ok)->click();
    QVERIFY(openBoxes().isEmpty());
    const int before = int(QDir(day).entryList(QDir::Files).size());
    QVERIFY(QTest::qWaitFor([&] { return QDir(day).entryList(QDir::Files).size() >= before + 2; },
                            10000));
    const QStringList names = QDir(day).entryList(QDir::Files, QDir::Name);
    for (int k = 0; k < names.size(); ++k)
        QCOMPARE(names.at(k), ShotFileName(kStart.addSecs(failed + k), QStringLiteral(".jpg")));
}

void TestScheduler::stopAndStartBeginsNewChain() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("1"));
    w->btnControlClick();
    tick(fx, *w);
    tick(fx, *w);
    const QDateTime second = Window::ShotTime(*w);
    w->btnControlClick(); // stop
    QVERIFY(!Control<QTimer>(*w, "tmrInterval")->isActive());
    QCOMPARE(w->ControlImageIndex(), 0);
    QCOMPARE(Control<QPushButton>(*w, "btnControl")->toolTip(),
             QStringLiteral("点击【开启】自动截屏！"));
    QCOMPARE(Window::ShotTime(*w), ShotTimeSentinel(w->Formats()));
    fx.now = fx.now.addSecs(100);
    w->btnControlClick(); // start
    QCOMPARE(Control<QPushButton>(*w, "btnControl")->toolTip(),
             QStringLiteral("点击【停止】自动截屏！"));
    tick(fx, *w);
    QCOMPARE(Window::ShotTime(*w), fx.now);
    QVERIFY(Window::ShotTime(*w) != second.addSecs(1));
    QVERIFY(fx.ConfigBytes().contains("AutoCapture=True\r\n"));
}

void TestScheduler::restoredRunIsANewRun() {
    WindowFixture fx(kStart);
    fx.WriteConfig({QStringLiteral("RootSavePath=") + fx.Dir(), QStringLiteral("Interval=3")});
    auto w = fx.MakeWindow();
    QVERIFY(Control<QTimer>(*w, "tmrInterval")->isActive());
    QCOMPARE(w->ControlImageIndex(), 1);
    QCOMPARE(Window::LastAutoShotTime(*w), ShotTimeSentinel(w->Formats()));
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 1);
    QCOMPARE(Window::ShotTime(*w), fx.now);
}

void TestScheduler::notANumberFailsEveryTick() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("5"));
    w->btnControlClick();
    w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), QString());
    tick(fx, *w);
    tick(fx, *w);
    QCOMPARE(fx.errors, QStringList(2, QStringLiteral("'''' is not a valid integer value")));
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QString());
    w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), QStringLiteral("3"));
    tick(fx, *w);
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("2"));
}

void TestScheduler::startedCountdownTicksWithClockAndTrim() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("10"));
    // The clock and the trim have run for a while when the countdown starts;
    // it does not tick on a phase of its own.
    QTest::qWait(400);
    fx.now = fx.now.addSecs(1);
    QElapsedTimer reading;
    reading.start();
    w->btnControlClick();
    const int countdown = Control<QTimer>(*w, "tmrInterval")->remainingTime();
    const int clock = Control<QTimer>(*w, "tmrTime")->remainingTime();
    const int trim = Control<QTimer>(*w, "tmrClearMemory")->remainingTime();
    // However slow the machine, the three readings lie within this.
    const qint64 spread = reading.elapsed() + 20;
    QVERIFY(Control<QTimer>(*w, "tmrTime")->isActive() &&
            Control<QTimer>(*w, "tmrClearMemory")->isActive());
    QVERIFY2(
        qAbs(clock - countdown) <= spread && qAbs(trim - countdown) <= spread,
        qPrintable(
            QStringLiteral("%1 %2 %3 within %4").arg(countdown).arg(clock).arg(trim).arg(spread)));
    // The clock shows the time at once.
    QCOMPARE(Control<StatusPanel>(*w, "statusPanel0")->text(),
             QStringLiteral("时间: 2015-12-22 09:00:01"));
}

// A grabber that gains from it is told just before a tick that shoots, with
// the pointer choice of the moment, and at no other time.
void TestScheduler::screenReadAheadOnlyBeforeShootingTick() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("3"));
    FakeGrabber& grabber = *fx.fakes.grabber;
    // Longer than a tick: the timer fires at once, without waiting a second.
    grabber.prepareLeadMs = 5000;
    Control<QCheckBox>(*w, "chkIncludeCur")->setChecked(true);
    w->btnControlClick();
    tick(fx, *w);
    QTest::qWait(20);
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("2"));
    QVERIFY(grabber.prepares.isEmpty());
    tick(fx, *w);
    QTRY_COMPARE(grabber.prepares, QList<bool>{true});
    tick(fx, *w);
    QCOMPARE(grabber.grabs, 1);

    // Stopped on the numeral 1: the read-ahead is called off.
    tick(fx, *w);
    tick(fx, *w);
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("1"));
    w->btnControlClick();
    QTest::qWait(20);
    QCOMPARE(grabber.prepares.size(), 1);

    // A grabber with nothing to gain is never told.
    grabber.prepareLeadMs = 0;
    w->btnControlClick();
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QTest::qWait(20);
    QCOMPARE(grabber.grabs, 2);
    QCOMPARE(grabber.prepares.size(), 1);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

void TestScheduler::shotMemoryKeptWhileNextShotIsNear_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("kept");
    QTest::newRow("every 2 s") << "2" << true;
    QTest::newRow("every 15 s (the default)") << "15" << true;
    QTest::newRow("every minute") << "60" << true;
    QTest::newRow("every 61 s") << "61" << false;
    QTest::newRow("every 5 minutes") << "300" << false;
}

// The trim gives a scheduled shot's memory back only when the next shot is
// far off: never between shots a minute or less apart, always between ones
// further apart, and at the first trim after a stop.
void TestScheduler::shotMemoryKeptWhileNextShotIsNear() {
    QFETCH(QString, interval);
    QFETCH(bool, kept);
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, interval);
    FakeGrabber& grabber = *fx.fakes.grabber;
    w->btnControlClick();
    // Once the countdown runs, the countdown and the trim tick together.
    const auto second = [&] {
        tick(fx, *w);
        w->tmrClearMemoryTimer();
    };
    while (grabber.grabs < 1)
        second();
    for (int shot = 2; shot <= 4; ++shot) {
        const int releases = grabber.releases;
        while (grabber.grabs < shot)
            second();
        QVERIFY2((grabber.releases == releases) == kept,
                 qPrintable(QStringLiteral("shot %1: %2 releases since the one before")
                                .arg(shot)
                                .arg(grabber.releases - releases)));
    }
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));

    w->btnControlClick(); // stop
    const int releases = grabber.releases;
    for (int i = 0; i < 10; ++i)
        w->tmrClearMemoryTimer();
    QCOMPARE(grabber.releases, releases + 1);
}

// A desktop that takes longer than the interval to read the screen: the
// ticks meanwhile take no read of their own, and a user's shot does not wait
// behind the scheduled one.
void TestScheduler::slowScreenTakesNoSecondRead() {
    WindowFixture fx(kStart);
    auto w = idleWindow(fx, QStringLiteral("1"));
    FakeGrabber& grabber = *fx.fakes.grabber;
    grabber.later = true;
    w->btnControlClick();
    tick(fx, *w);
    QCOMPARE(grabber.InFlight(), 1);
    tick(fx, *w);
    tick(fx, *w);
    QCOMPARE(grabber.InFlight(), 1);
    QVERIFY2(w->Message().contains(QStringLiteral("跳过")), qPrintable(w->Message()));
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("1"));

    // Beside it, into a picture of its own, and written first.
    w->Guard([&] { w->ShotCommand(); });
    QCOMPARE(grabber.InFlight(), 2);
    QVERIFY(grabber.Target(0) != grabber.Target(1));
    grabber.Finish(1);
    const QString day = DayFolder(fx.Dir() + QStringLiteral("/shots"), kStart.date());
    QCOMPARE(QDir(day).entryList(QDir::Files),
             QStringList{ShotFileName(kStart.addSecs(3), QStringLiteral(".jpg"))});
    grabber.Finish(0);
    QCOMPARE(QDir(day).entryList(QDir::Files, QDir::Name),
             (QStringList{ShotFileName(kStart.addSecs(1), QStringLiteral(".jpg")),
                          ShotFileName(kStart.addSecs(3), QStringLiteral(".jpg"))}));

    // The chain went on through the ticks left out.
    tick(fx, *w);
    QCOMPARE(grabber.InFlight(), 1);
    QCOMPARE(Window::ShotTime(*w), kStart.addSecs(4));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
