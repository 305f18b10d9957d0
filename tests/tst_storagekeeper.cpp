// The storage options at work: the floor before a scheduled grab, the
// judgement after it (scheduled shots only, the reference moved only by a
// picture written), the settings read with their problems told, and the
// sweeps (at start, after the shot that crossed the budget, hourly, after a
// change of the rules has settled) on a real tree.
#include "app/StorageKeeper.h"
#include "capture/ShotFiles.h"
#include "common/Clock.h"
#include "settings/IniHelper.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QStringList kTypes{QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bmp")};
const QDate kToday(2026, 12, 13);

QImage Screen() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    return image;
}

QImage With(QImage image, const QRect& rect, QColor color = Qt::white) {
    QPainter(&image).fillRect(rect, color);
    return image;
}

// The keeper on fakes of the free space and the steady clock.
struct Fixture {
    std::optional<quint64> freeBytes = quint64(1) << 40;
    qint64 nowMs = 1'000'000;
    std::unique_ptr<StorageKeeper> keeper;
    QStringList told;
    // The wait for changed rules to settle.
    QTimer* settle = nullptr;

    explicit Fixture(int hourMs = 60 * 60 * 1000, int settleMs = 10 * 1000) {
        StorageKeeper::Seams seams;
        seams.freeSpace = [this](const QString&) { return freeBytes; };
        seams.clockMs = [this] { return nowMs; };
        seams.hourMs = hourMs;
        seams.settleMs = settleMs;
        seams.settleTimer = [this](QTimer* timer) { settle = timer; };
        keeper = std::make_unique<StorageKeeper>(seams);
        QObject::connect(keeper.get(), &StorageKeeper::Told,
                         [this](const QString& text) { told << text; });
    }
    // Ends the wait for changed rules now; it keeps its interval.
    bool SettleNow() {
        const int ms = settle->interval();
        QSignalSpy fired(settle, &QTimer::timeout);
        settle->start(0);
        const bool ok = fired.wait(5000);
        settle->setInterval(ms);
        return ok;
    }
    // A shot through both checks; true when it was written.
    bool Shot(const QImage& screen, bool scheduled, const QRect& excluded = QRect()) {
        if (scheduled && !keeper->BeforeScheduledGrab(QStringLiteral("/root")))
            return false;
        if (!keeper->AfterGrab(screen, excluded, scheduled))
            return false;
        keeper->Written(kToday, 1000);
        return true;
    }
};

// Day folders of `perDay` pictures of 1000 bytes, the last one today.
void Pictures(const QString& root, const QList<QDate>& days, int perDay) {
    for (const QDate& day : days)
        for (int i = 0; i < perDay; ++i)
            WriteAll(DayFolder(root, day) +
                         ShotFileName(QDateTime(day, QTime(9, 0).addSecs(i)), kTypes.first()),
                     QByteArray(1000, 'j'));
}

QStringList DayFolders(const QString& root) {
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestStorageKeeper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { Clock::SetSourceForTests(nullptr); }
    void init();
    void cleanup();

    void floorSkipsScheduledShotsAndTellsOnce_data();
    void floorSkipsScheduledShotsAndTellsOnce();
    void unchangedScheduledShotsAreNotWritten();
    void referenceMovesOnlyWithAWrittenPicture();
    void optionOffWritesEverything();
    void badSettingsAreToldAndDefaultsUsed();

    void startSweepsAndTellsTheUsage();
    void shotThatCrossesTheBudgetSweeps();
    void changedRulesWaitUntilTheySettle();
    void hourlySweepOnlyWithSomethingToRemove();
    void dayFromTheFutureIsToldOnce();

private:
    QTemporaryDir m_dir;
};

void TestStorageKeeper::initTestCase() {
    QVERIFY(m_dir.isValid());
    Clock::SetSourceForTests([] { return QDateTime(kToday, QTime(12, 0)); });
}

void TestStorageKeeper::init() {
    QFile::remove(m_dir.filePath(QStringLiteral("Config.ini")));
    SetConfigFilePathForTests(m_dir.filePath(QStringLiteral("Config.ini")));
}

void TestStorageKeeper::cleanup() {
    SetConfigFilePathForTests(QString());
}

void TestStorageKeeper::floorSkipsScheduledShotsAndTellsOnce_data() {
    QTest::addColumn<int>("minFreeMB");
    QTest::addColumn<QList<qint64>>("freeMB"); // per tick; -1: not known
    QTest::addColumn<QString>("shots");        // per tick: x written, - skipped
    QTest::addColumn<QStringList>("told");

    const QString paused = QStringLiteral("磁盘剩余空间少于 100 MB，定时截屏已暂停");
    const QString resumed = QStringLiteral("磁盘剩余空间已恢复，定时截屏继续");
    QTest::newRow("below, then back") << 100 << QList<qint64>{200, 99, 50, 99, 100, 300} << "x---xx"
                                      << QStringList{paused, resumed};
    QTest::newRow("off") << 0 << QList<qint64>{0, 0} << "xx" << QStringList();
    // Its own write then tells what is wrong.
    QTest::newRow("free space unknown")
        << 100 << QList<qint64>{-1, 50, -1} << "x-x" << QStringList{paused, resumed};
}

void TestStorageKeeper::floorSkipsScheduledShotsAndTellsOnce() {
    QFETCH(int, minFreeMB);
    QFETCH(QList<qint64>, freeMB);
    QFETCH(QString, shots);
    QFETCH(QStringList, told);

    Fixture f;
    StorageSettings settings;
    settings.minFreeMB = minFreeMB;
    f.keeper->SetSettings(settings);
    QString got;
    for (const qint64 mb : freeMB) {
        f.freeBytes = mb < 0 ? std::nullopt : std::optional<quint64>(quint64(mb) << 20);
        got += f.Shot(Screen(), true) ? QLatin1Char('x') : QLatin1Char('-');
        // A user's shot is never held back by the floor.
        QVERIFY(f.Shot(Screen(), false));
    }
    QCOMPARE(got, shots);
    QCOMPARE(f.told, told);
}

void TestStorageKeeper::unchangedScheduledShotsAreNotWritten() {
    Fixture f;
    StorageSettings settings;
    settings.skipUnchanged = true;
    settings.keepEveryMinutes = 10;
    f.keeper->SetSettings(settings);

    const QImage screen = Screen();
    QVERIFY(f.Shot(screen, true)); // the first is written
    f.nowMs += 15'000;
    QVERIFY(!f.Shot(screen, true));
    QCOMPARE(f.told, QStringList{StorageKeeper::UnchangedText()});
    // A caret and a panel clock alone are no change.
    f.nowMs += 15'000;
    QVERIFY(!f.Shot(With(With(screen, QRect(127, 111, 2, 20)), QRect(1705, 2, 200, 24)), true));
    // Any change inside the program's own window is left out.
    const QRect window(600, 300, 640, 480);
    f.nowMs += 15'000;
    QVERIFY(!f.Shot(With(screen, window), true, window));
    // A window's worth of change is written.
    f.nowMs += 15'000;
    const QImage dialog = With(screen, QRect(700, 400, 320, 240), Qt::darkGreen);
    QVERIFY(f.Shot(dialog, true));
    // A user's shot of the same screen is written all the same.
    f.nowMs += 15'000;
    QVERIFY(f.Shot(dialog, false));
    // Unchanged for the longest wait allowed: the forced picture.
    f.nowMs += 10 * 60'000 - 1;
    QVERIFY(!f.Shot(dialog, true));
    f.nowMs += 1;
    QVERIFY(f.Shot(dialog, true));
    QCOMPARE(f.told.size(), 4);
}

void TestStorageKeeper::referenceMovesOnlyWithAWrittenPicture() {
    Fixture f;
    StorageSettings settings;
    settings.skipUnchanged = true;
    f.keeper->SetSettings(settings);
    const QImage screen = Screen();
    const QImage dialog = With(screen, QRect(700, 400, 320, 240), Qt::darkGreen);
    QVERIFY(f.Shot(screen, true));

    // A picture judged worth writing whose write failed is not the
    // reference: the next tick judges against the last picture written.
    QVERIFY(f.keeper->AfterGrab(dialog, QRect(), true));
    QVERIFY(f.keeper->AfterGrab(dialog, QRect(), true));
    f.keeper->Written(kToday, 1000);
    QVERIFY(!f.keeper->AfterGrab(dialog, QRect(), true));

    // A user's shot is the reference once written: the screen it showed
    // is no change for the next scheduled one.
    const QImage other = With(screen, QRect(0, 500, 800, 300), Qt::yellow);
    QVERIFY(f.Shot(other, false));
    QVERIFY(!f.Shot(other, true));

    // Turned off and on again, the first screen is written.
    settings.skipUnchanged = false;
    f.keeper->SetSettings(settings);
    settings.skipUnchanged = true;
    f.keeper->SetSettings(settings);
    QVERIFY(f.Shot(other, true));
}

void TestStorageKeeper::optionOffWritesEverything() {
    Fixture f;
    const QImage screen = Screen();
    for (int i = 0; i < 3; ++i)
        QVERIFY(f.Shot(screen, true));
    QVERIFY(f.told.isEmpty());
}

void TestStorageKeeper::badSettingsAreToldAndDefaultsUsed() {
    QVERIFY(WriteAll(ConfigFilePath(), Crlf({QStringLiteral("[Main]"), QStringLiteral("KeepDays=7"),
                                             QStringLiteral("MinFreeMB=lots"),
                                             QStringLiteral("KeepEveryMinutes=1441")})));
    Fixture f;
    f.keeper->Load();
    QCOMPARE(f.keeper->Settings().keepDays, 7);
    QCOMPARE(f.keeper->Settings().minFreeMB, 0);
    QCOMPARE(f.keeper->Settings().keepEveryMinutes, 10);
    QCOMPARE(f.told,
             QStringList{QStringLiteral("设置 MinFreeMB=lots 无效，已使用默认值 0; "
                                        "设置 KeepEveryMinutes=1441 无效，已使用默认值 10")});
}

void TestStorageKeeper::startSweepsAndTellsTheUsage() {
    QTemporaryDir dir;
    Pictures(dir.path(), {QDate(2026, 11, 1), QDate(2026, 12, 1), QDate(2026, 12, 12), kToday}, 3);
    WriteAll(dir.filePath(QStringLiteral("2026-11-01/notes.txt")), "the user's");
    QVERIFY(
        WriteAll(ConfigFilePath(), Crlf({QStringLiteral("[Main]"), QStringLiteral("KeepDays=2")})));
    Fixture f;
    f.keeper->Load();
    f.keeper->SetArchive(dir.path(), kTypes);
    f.freeBytes = 30000;
    QSignalSpy line(f.keeper.get(), &StorageKeeper::UsageLineChanged);
    QSignalSpy swept(f.keeper.get(), &StorageKeeper::SweepFinished);
    QVERIFY(f.keeper->UsageLine().isEmpty());
    f.keeper->Start();
    QVERIFY(f.keeper->Sweeping());
    QVERIFY(swept.wait(10000));
    QVERIFY(line.wait(5000) || line.size() == 1);
    // Two days with pictures stay, today among them; the user's file too.
    QCOMPARE(DayFolders(dir.path()),
             QStringList({QStringLiteral("2026-11-01"), QStringLiteral("2026-12-12"),
                          QStringLiteral("2026-12-13")}));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("2026-11-01/notes.txt"))));
    // 6 pictures of 1000 bytes, 3000 bytes a finished day: with 30000 bytes
    // free, room for 36000 bytes.
    QCOMPARE(f.keeper->UsageLine(), QStringLiteral("截图共 6 KB，按目前速度约可保存 12 天"));
    QCOMPARE(line.last().at(0).toString(), f.keeper->UsageLine());

    // A picture written changes the line, after the shot.
    f.keeper->Written(kToday, 2'000'000);
    QCOMPARE(line.size(), 1);
    QVERIFY(line.wait(5000));
    QCOMPARE(f.keeper->UsageLine(), QStringLiteral("截图共 2 MB，按目前速度约可保存 678 天"));
}

void TestStorageKeeper::shotThatCrossesTheBudgetSweeps() {
    QTemporaryDir dir;
    Pictures(dir.path(), {QDate(2026, 12, 1), QDate(2026, 12, 2), kToday}, 2);
    QVERIFY(WriteAll(ConfigFilePath(),
                     Crlf({QStringLiteral("[Main]"), QStringLiteral("MaxStorageGB=1")})));
    Fixture f;
    f.keeper->Load();
    f.keeper->SetArchive(dir.path(), kTypes);
    QSignalSpy swept(f.keeper.get(), &StorageKeeper::SweepFinished);
    f.keeper->Start();
    QVERIFY(swept.wait(10000));
    QCOMPARE(swept.takeFirst().at(0).value<SweepSummary>().removedPictures, qint64(0));

    // A shot that stays within the budget: no sweep.
    f.keeper->Written(kToday, 1000);
    QVERIFY(!swept.wait(300));

    // The shot that crosses it (a picture of 1 GiB, sparse on disk): one
    // sweep, and the oldest pictures go until the rest fit, today's last,
    // the newest never.
    const qint64 gib = qint64(1) << 30;
    QFile big(DayFolder(dir.path(), kToday) +
              ShotFileName(QDateTime(kToday, QTime(23, 0)), ".jpg"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(gib));
    big.close();
    f.keeper->Written(kToday, gib);
    QVERIFY(f.keeper->Sweeping());
    QVERIFY(swept.wait(10000));
    const auto summary = swept.takeFirst().at(0).value<SweepSummary>();
    QCOMPARE(summary.removedPictures, qint64(6));
    QCOMPARE(summary.keptBytes, gib);
    QCOMPARE(DayFolders(dir.path()), QStringList{QStringLiteral("2026-12-13")});
    QVERIFY(big.exists());
}

void TestStorageKeeper::changedRulesWaitUntilTheySettle() {
    QTemporaryDir dir;
    Pictures(dir.path(), {QDate(2026, 12, 1), QDate(2026, 12, 2), QDate(2026, 12, 3), kToday}, 1);
    // The wait is an hour: only the test ends it.
    Fixture f(60 * 60 * 1000, 60 * 60 * 1000);
    f.keeper->Load();
    f.keeper->SetArchive(dir.path(), kTypes);
    QSignalSpy swept(f.keeper.get(), &StorageKeeper::SweepFinished);
    f.keeper->Start();
    QVERIFY(swept.wait(10000));
    swept.clear();

    // "3" on the way to "30": nothing goes while the user types.
    StorageSettings settings;
    settings.keepDays = 3;
    f.keeper->SetSettings(settings);
    QVERIFY(f.settle && f.settle->isActive());
    QTest::qWait(100);
    QVERIFY(swept.isEmpty());
    settings.keepDays = 30;
    f.keeper->SetSettings(settings);
    QVERIFY(f.settle->isActive());
    QVERIFY(f.SettleNow());
    QVERIFY(swept.wait(5000));
    QCOMPARE(swept.size(), 1);
    QCOMPARE(DayFolders(dir.path()).size(), 4);

    // Settled on 2: the sweep after it removes by 2.
    settings.keepDays = 2;
    f.keeper->SetSettings(settings);
    QVERIFY(!swept.wait(150));
    QVERIFY(f.SettleNow());
    QVERIFY(swept.wait(5000));
    QCOMPARE(DayFolders(dir.path()),
             QStringList({QStringLiteral("2026-12-03"), QStringLiteral("2026-12-13")}));
}

void TestStorageKeeper::hourlySweepOnlyWithSomethingToRemove() {
    QTemporaryDir dir;
    Pictures(dir.path(), {QDate(2026, 12, 1), kToday}, 1);
    Fixture f(200);
    f.keeper->Load();
    f.keeper->SetArchive(dir.path(), kTypes);
    QSignalSpy swept(f.keeper.get(), &StorageKeeper::SweepFinished);
    f.keeper->Start();
    QVERIFY(swept.wait(10000));
    // Everything off: the start's sweep found the usage, the hour brings none.
    QVERIFY(!swept.wait(600));

    QVERIFY(
        WriteAll(ConfigFilePath(), Crlf({QStringLiteral("[Main]"), QStringLiteral("KeepDays=1")})));
    Fixture g(200, 60 * 60 * 1000);
    g.keeper->Load();
    g.keeper->SetArchive(dir.path(), kTypes);
    QSignalSpy hourly(g.keeper.get(), &StorageKeeper::SweepFinished);
    g.keeper->Start();
    QVERIFY(hourly.wait(10000));
    QCOMPARE(DayFolders(dir.path()), QStringList{QStringLiteral("2026-12-13")});
    // A day later by the clock, yesterday's folder goes at an hour after
    // today's first picture.
    Clock::SetSourceForTests([] { return QDateTime(kToday.addDays(1), QTime(12, 0)); });
    QVERIFY(hourly.wait(5000));
    QCOMPARE(DayFolders(dir.path()), QStringList{QStringLiteral("2026-12-13")});
    Pictures(dir.path(), {kToday.addDays(1)}, 1);
    QTRY_COMPARE_WITH_TIMEOUT(DayFolders(dir.path()), QStringList{QStringLiteral("2026-12-14")},
                              5000);
    Clock::SetSourceForTests([] { return QDateTime(kToday, QTime(12, 0)); });
    g.keeper->Stop();
    QVERIFY(!hourly.wait(600));
}

void TestStorageKeeper::dayFromTheFutureIsToldOnce() {
    // A clock a year ahead wrote a day that outranks every real one.
    QTemporaryDir dir;
    const QDate ahead = kToday.addYears(1);
    Pictures(dir.path(), {QDate(2026, 12, 1), QDate(2026, 12, 12), ahead, kToday}, 1);
    QVERIFY(
        WriteAll(ConfigFilePath(), Crlf({QStringLiteral("[Main]"), QStringLiteral("KeepDays=2")})));
    Fixture f(200);
    f.keeper->Load();
    f.keeper->SetArchive(dir.path(), kTypes);
    QSignalSpy swept(f.keeper.get(), &StorageKeeper::SweepFinished);
    f.keeper->Start();
    QVERIFY(swept.wait(10000));
    // Kept as the most recent day (nothing of the user's is removed on a
    // guess), and said.
    QCOMPARE(swept.first().at(0).value<SweepSummary>().futureDays, QList<QDate>{ahead});
    QCOMPARE(DayFolders(dir.path()),
             QStringList({QStringLiteral("2026-12-13"), QStringLiteral("2027-12-13")}));
    QCOMPARE(f.told.size(), 1);
    QVERIFY2(f.told.first().startsWith(QStringLiteral("截图目录 2027-12-13 的日期晚于今天")),
             qPrintable(f.told.first()));
    // The hourly sweeps after it say nothing more of it.
    Pictures(dir.path(), {QDate(2026, 12, 11)}, 1);
    QVERIFY(swept.wait(5000));
    QVERIFY(swept.wait(5000));
    QCOMPARE(f.told.size(), 1);
}

QTEST_GUILESS_MAIN(TestStorageKeeper)
#include "tst_storagekeeper.moc"
