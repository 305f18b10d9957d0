// The figures of the storage line and the free-space floor: nothing here
// walks the disk.
#include "capture/FreeSpaceFloor.h"
#include "capture/StorageUsage.h"
#include "common/ArchiveFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;
const QDate kToday(2026, 12, 13);

// Four past days of 0.8 GiB: 3.2 GiB in all.
StorageUsage FourDays() {
    StorageUsage usage;
    usage.Reset({{kToday.addDays(-30), 1000, kGiB * 8 / 10},
                 {kToday.addDays(-9), 1000, kGiB * 8 / 10},
                 {kToday.addDays(-2), 1000, kGiB * 8 / 10},
                 {kToday.addDays(-1), 1000, kGiB * 8 / 10}});
    return usage;
}

} // namespace

class TestStorageUsage : public QObject {
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void rateSkipsTodayAndEmptyDays();
    void picturesWrittenSinceTheSweep();
    void sizeText_data();
    void sizeText();
    void floorToldOnceEachWay();
    void freeDiskBytes();
};

void TestStorageUsage::line_data() {
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("freeBytes"); // -1: not known
    QTest::addColumn<qint64>("floorBytes");
    QTest::addColumn<QString>("line");

    // 32.8 GiB of budget at 0.8 GiB a day.
    QTest::newRow("budget") << kGiB * 328 / 10 << 500 * kGiB << qint64(0)
                            << QStringLiteral("截图共 3.2 GB，按目前速度约可保存 41 天");
    // Without one, the pictures now and the free space above the floor.
    QTest::newRow("disk") << qint64(0) << 10 * kGiB << qint64(0)
                          << QStringLiteral("截图共 3.2 GB，按目前速度约可保存 16 天");
    QTest::newRow("disk above the floor")
        << qint64(0) << 10 * kGiB << 2 * kGiB
        << QStringLiteral("截图共 3.2 GB，按目前速度约可保存 14 天");
    QTest::newRow("disk below the floor")
        << qint64(0) << kGiB << 2 * kGiB
        << QStringLiteral("截图共 3.2 GB，按目前速度约可保存 4 天");
    // A budget the disk cannot give is held to what the disk gives.
    QTest::newRow("budget beyond the disk")
        << 100 * kGiB << 10 * kGiB << qint64(0)
        << QStringLiteral("截图共 3.2 GB，按目前速度约可保存 16 天");
    QTest::newRow("budget, free space unknown")
        << 8 * kGiB << qint64(-1) << qint64(0)
        << QStringLiteral("截图共 3.2 GB，按目前速度约可保存 10 天");
    QTest::newRow("nothing known of the room")
        << qint64(0) << qint64(-1) << qint64(0) << QStringLiteral("截图共 3.2 GB");
}

void TestStorageUsage::line() {
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, freeBytes);
    QFETCH(qint64, floorBytes);
    QFETCH(QString, line);
    const std::optional<quint64> free =
        freeBytes < 0 ? std::nullopt : std::optional<quint64>(quint64(freeBytes));
    QCOMPARE(FourDays().Line(kToday, maxBytes, free, floorBytes), line);
}

void TestStorageUsage::rateSkipsTodayAndEmptyDays() {
    StorageUsage usage;
    // Only today: a part of a day gives no rate yet.
    usage.Reset({{kToday, 100, 300 * kMiB}});
    QVERIFY(!usage.BytesPerDay(kToday));
    QCOMPARE(usage.Line(kToday, 0, 10 * kGiB, 0), QStringLiteral("截图共 300 MB"));
    // The seven most recent days with pictures before today, whatever the
    // calendar gaps between them; a day dated after today (a clock set
    // back) is a finished day too.
    QList<DayUsage> days{{kToday, 100, 999 * kGiB}};
    for (int i = 1; i <= 9; ++i)
        days.append({kToday.addDays(-i * 10), 10, i <= 6 ? 100 * kMiB : 5000 * kMiB});
    days.append({kToday.addYears(1), 10, 100 * kMiB});
    usage.Reset(days);
    QCOMPARE(*usage.BytesPerDay(kToday), double(100 * kMiB));
}

void TestStorageUsage::picturesWrittenSinceTheSweep() {
    StorageUsage usage = FourDays();
    QCOMPARE(usage.TotalPictures(), qint64(4000));
    QVERIFY(!usage.Over(0));
    QVERIFY(!usage.Over(usage.TotalBytes()));
    usage.Add(kToday, 700 * 1024);
    usage.Add(kToday, 300 * 1024);
    usage.Add(kToday.addDays(-1), 1);
    QCOMPARE(usage.TotalPictures(), qint64(4003));
    QCOMPARE(usage.TotalBytes(), kGiB * 8 / 10 * 4 + 1000 * 1024 + 1);
    QVERIFY(usage.Over(kGiB * 8 / 10 * 4 + 1000 * 1024)); // a shot crossed the budget
}

void TestStorageUsage::sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0 KB");
    QTest::newRow("a byte") << qint64(1) << QStringLiteral("1 KB");
    QTest::newRow("a picture") << qint64(665 * 1024) << QStringLiteral("665 KB");
    QTest::newRow("megabytes") << 640 * kMiB + 1 << QStringLiteral("640 MB");
    QTest::newRow("a gigabyte") << kGiB << QStringLiteral("1.0 GB");
    QTest::newRow("gigabytes") << kGiB * 32 / 10 << QStringLiteral("3.2 GB");
}

void TestStorageUsage::sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(StorageUsage::SizeText(bytes), text);
}

void TestStorageUsage::floorToldOnceEachWay() {
    std::optional<quint64> free = 600 * kMiB;
    QStringList asked;
    FreeSpaceFloor floor([&](const QString& path) {
        asked << path;
        return free;
    });
    using Change = FreeSpaceFloor::Change;
    auto check = floor.Before(QStringLiteral("/pictures"), 500);
    QVERIFY(check.shoot);
    QCOMPARE(check.change, Change::None);
    QCOMPARE(asked, QStringList{QStringLiteral("/pictures")});

    free = 500 * kMiB - 1;
    check = floor.Before(QStringLiteral("/pictures"), 500);
    QVERIFY(!check.shoot);
    QCOMPARE(check.change, Change::Paused);
    check = floor.Before(QStringLiteral("/pictures"), 500);
    QVERIFY(!check.shoot);
    QCOMPARE(check.change, Change::None); // said once
    QVERIFY(floor.Paused());

    free = 500 * kMiB; // space came back
    check = floor.Before(QStringLiteral("/pictures"), 500);
    QVERIFY(check.shoot);
    QCOMPARE(check.change, Change::Resumed);

    // Unknown free space, or no floor: the shot goes ahead.
    free = std::nullopt;
    QVERIFY(floor.Before(QStringLiteral("/pictures"), 500).shoot);
    free = 0;
    asked.clear();
    check = floor.Before(QStringLiteral("/pictures"), 0);
    QVERIFY(check.shoot);
    QVERIFY(asked.isEmpty());
}

void TestStorageUsage::freeDiskBytes() {
    QTemporaryDir dir;
    const auto free = FreeDiskBytes(dir.path());
    QVERIFY(free);
    QVERIFY(*free > 0);
    // A root not made yet is judged by the folder it will be made in.
    const auto later = FreeDiskBytes(dir.filePath(QStringLiteral("not/yet/made")));
    QVERIFY(later);
    QVERIFY(qAbs(qint64(*later) - qint64(*free)) < 64 * kMiB);
}

QTEST_GUILESS_MAIN(TestStorageUsage)
#include "tst_storageusage.moc"
