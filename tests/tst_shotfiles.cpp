#include "capture/ShotFiles.h"
#include "common/AppError.h"
#include "common/FileStore.h"
#ifndef _WIN32 // POSIX: file-size limits and killed children
#include "support/FileSizeLimit.h"
#include "support/KilledWrite.h"
#endif
#include "support/TestFiles.h"

#include <QtTest>

#include <climits>
#include <cstring>

namespace {

// Each test of a write runs both ways: with a file that has no name until it
// is complete, and with a named temporary where the file system lacks those.
void AddWriteWays() {
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed") << false;
    QTest::newRow("named") << true;
}

#ifndef _WIN32
// A picture written before the test's own write; its content.
QByteArray OldPicture(const QString& path) {
    const QByteArray old("the previous picture");
    WriteAll(path, old);
    return old;
}
#endif

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestShotFiles : public QObject {
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void dayFolder_data();
    void dayFolder();
    void clampQuality_data();
    void clampQuality();
    void forceDirectories();
    void forceDirectoriesBlocked_data();
    void forceDirectoriesBlocked();
    void writeCreatesAndOverwrites();
    void writeUnderShotName();
    void writeFailsOnFolder();
    void writeFailsInMissingFolder();
    void writeFailsWhenDiskFull();
    void killedWriteLeavesNothing_data() { AddWriteWays(); }
    void killedWriteLeavesNothing();
    void staleUnfinishedFilesCleared_data() { AddWriteWays(); }
    void staleUnfinishedFilesCleared();
    void longRootFolder_data() { AddWriteWays(); }
    void longRootFolder();

    void init() {
        bool named = false;
        if (QTest::currentDataTag())
            named = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("named");
        FileStore::UseNamedTemporariesForTests(named);
    }
    void cleanup() { FileStore::UseNamedTemporariesForTests(false); }
};

void TestShotFiles::fileName_data() {
    QTest::addColumn<QDateTime>("shot");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");

    const QDate day(2015, 12, 22);
    QTest::newRow("jpg") << QDateTime(day, QTime(14, 5, 9)) << ".jpg"
                         << "14：05：09.jpg";
    QTest::newRow("png") << QDateTime(day, QTime(14, 5, 9)) << ".png"
                         << "14：05：09.png";
    QTest::newRow("no type") << QDateTime(day, QTime(14, 5, 9)) << ""
                             << "14：05：09";
    QTest::newRow("midnight") << QDateTime(day, QTime(0, 0)) << ".bmp"
                              << "00：00：00.bmp";
    QTest::newRow("last second") << QDateTime(day, QTime(23, 59, 59, 999)) << ".jpg"
                                 << "23：59：59.jpg";
}

void TestShotFiles::fileName() {
    QFETCH(QDateTime, shot);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    const QString name = ShotFileName(shot, type);
    QCOMPARE(name, expected);
    QVERIFY(!name.contains(QLatin1Char(':')));
}

void TestShotFiles::dayFolder_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("expected");

    QTest::newRow("root with separator")
        << "/tmp/x/" << QDate(2015, 12, 22) << "/tmp/x//2015-12-22/";
    QTest::newRow("root without separator")
        << "/tmp/x" << QDate(2015, 12, 22) << "/tmp/x/2015-12-22/";
    QTest::newRow("empty root") << "" << QDate(2015, 12, 22) << "/2015-12-22/";
    QTest::newRow("single digits padded") << "r" << QDate(2016, 1, 2) << "r/2016-01-02/";
}

void TestShotFiles::dayFolder() {
    QFETCH(QString, root);
    QFETCH(QDate, day);
    QFETCH(QString, expected);
    QCOMPARE(DayFolder(root, day), expected);
}

void TestShotFiles::clampQuality_data() {
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("negative") << -5 << 1;
    QTest::newRow("minimum int") << INT_MIN << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("75") << 75 << 75;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("250") << 250 << 100;
    QTest::newRow("maximum int") << INT_MAX << 100;
}

void TestShotFiles::clampQuality() {
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(ClampQuality(in), out);
}

void TestShotFiles::forceDirectories() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // A day folder under a root that ends in a separator, several levels missing.
    const QString folder = DayFolder(tmp.path() + QLatin1String("/a/b/"), QDate(2015, 12, 22));
    QVERIFY(ForceDirectories(folder));
    QVERIFY(QFileInfo(tmp.path() + QLatin1String("/a/b/2015-12-22")).isDir());
    // Again, now that it exists.
    QVERIFY(ForceDirectories(folder));
}

void TestShotFiles::forceDirectoriesBlocked_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file is the folder") << "day"
                                        << "day/";
    QTest::newRow("file is a parent") << "root"
                                      << "root/2015-12-22/";
}

void TestShotFiles::forceDirectoriesBlocked() {
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    WriteAll(tmp.filePath(file), "x");
    QVERIFY(!ForceDirectories(tmp.path() + QLatin1Char('/') + folder));
    QVERIFY(QFileInfo(tmp.filePath(file)).isFile());
}

void TestShotFiles::writeCreatesAndOverwrites() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("shot.jpg"));

    const QByteArray first(100000, 'a');
    WriteFileAtomically(path, first.constData(), std::size_t(first.size()));
    QCOMPARE(ReadAll(path), first);

    // A shorter picture replaces the whole file, not just its beginning.
    const QByteArray second("second");
    WriteFileAtomically(path, second.constData(), std::size_t(second.size()));
    QCOMPARE(ReadAll(path), second);

    WriteFileAtomically(path, "", 0);
    QVERIFY(QFileInfo(path).exists());
    QCOMPARE(QFileInfo(path).size(), 0);

    QCOMPARE(Entries(tmp.path()), QStringList{QStringLiteral("shot.jpg")});
}

void TestShotFiles::writeUnderShotName() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString folder = DayFolder(tmp.path(), QDate(2015, 12, 22));
    QVERIFY(ForceDirectories(folder));
    const QString path = folder + ShotFileName(QDateTime(QDate(2015, 12, 22), QTime(14, 5, 9)),
                                               QStringLiteral(".jpg"));
    WriteFileAtomically(path, "jpeg", 4);
    QCOMPARE(Entries(folder), QStringList{QStringLiteral("14：05：09.jpg")});
    QCOMPARE(ReadAll(path), QByteArray("jpeg"));
}

void TestShotFiles::writeFailsOnFolder() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("14：05：09.jpg"));
    QVERIFY(QDir().mkdir(path));
    try {
        WriteFileAtomically(path, "data", 4);
        QFAIL("no error");
    } catch (const EFileError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(Entries(tmp.path()), QStringList{QStringLiteral("14：05：09.jpg")});
    QVERIFY(Entries(path).isEmpty());
}

void TestShotFiles::writeFailsInMissingFolder() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("missing/shot.jpg"));
    QVERIFY_THROWS_EXCEPTION(EFileError, WriteFileAtomically(path, "data", 4));
    QVERIFY(Entries(tmp.path()).isEmpty());
}

void TestShotFiles::writeFailsWhenDiskFull() {
#ifdef _WIN32
    QSKIP("Windows has no per-process file-size limit to stand in for a full disk");
#else
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("shot.jpg"));
    const QByteArray old = OldPicture(path);

    const QByteArray big(64 * 1024, 'z');
    QString message;
    bool thrown = false;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        try {
            WriteFileAtomically(path, big.constData(), std::size_t(big.size()));
        } catch (const EFileError& e) {
            thrown = true;
            message = e.message();
        }
    }
    QVERIFY(thrown);
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(message));
    // The old picture stays whole and no partial file is left beside it.
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(Entries(tmp.path()), QStringList{QStringLiteral("shot.jpg")});
#endif
}

void TestShotFiles::killedWriteLeavesNothing() {
#ifdef _WIN32
    QSKIP("needs a child that the system kills in the middle of a write (RLIMIT_FSIZE, SIGXFSZ)");
#else
    QFETCH(bool, named);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("shot.jpg"));
    const QByteArray old = OldPicture(path);
    const QByteArray big(64 * 1024, 'z');
    QVERIFY(KilledWhileWriting(
        4096, [&] { WriteFileAtomically(path, big.constData(), std::size_t(big.size())); }));
    QCOMPARE(ReadAll(path), old);
    if (!named)
        QCOMPARE(Entries(tmp.path()), QStringList{QStringLiteral("shot.jpg")});

    // What a named write left goes with the next picture written there.
    const QString next = tmp.filePath(QStringLiteral("next.jpg"));
    WriteFileAtomically(next, "jpeg", 4);
    QCOMPARE(Entries(tmp.path()),
             QStringList({QStringLiteral("next.jpg"), QStringLiteral("shot.jpg")}));
    QCOMPARE(ReadAll(path), old);
#endif
}

void TestShotFiles::staleUnfinishedFilesCleared() {
#ifdef _WIN32
    QSKIP("takes pid 1 for a live process; the Windows sweep is tested with the Win32 files");
#else
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dead = QString::number(EndedProcessId());
    const QStringList stale{QStringLiteral(".09：00：00.jpg.") + dead + QStringLiteral("-0.part"),
                            QStringLiteral(".09：00：01.png.") + dead + QStringLiteral("-17.part")};
    // A live process's, and names that are not ours.
    QStringList kept{QStringLiteral(".09：00：02.jpg.1-0.part"),
                     QStringLiteral("09：00：03.jpg.") + dead + QStringLiteral("-0.part"),
                     QStringLiteral(".09：00：04.jpg.") + dead + QStringLiteral(".part"),
                     QStringLiteral(".notes.part"), QStringLiteral("09：00：05.jpg")};
    for (const QString& name : stale + kept)
        WriteAll(tmp.filePath(name), "left");
    WriteFileAtomically(tmp.filePath(QStringLiteral("10：00：00.jpg")), "jpeg", 4);
    kept << QStringLiteral("10：00：00.jpg");
    kept.sort();
    QStringList entries = Entries(tmp.path());
    entries.sort();
    QCOMPARE(entries, kept);
#endif
}

void TestShotFiles::longRootFolder() {
#ifdef _WIN32
    QSKIP("measured against Linux's 4,096-byte path limit; long Windows paths are tested with the "
          "Win32 files");
#else
    // A root whose day folder and pictures fit the system's path limit
    // (4,096 bytes with the ending zero) with only a few bytes to spare.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDate day(2015, 12, 22);
    const QString name = ShotFileName(QDateTime(day, QTime(14, 5, 9)), QStringLiteral(".jpg"));
    const int rootBytes = 4095 - 12 - int(name.toUtf8().size()) - 4;
    QString root = tmp.path();
    while (root.toUtf8().size() < rootBytes)
        root += QLatin1Char('/') +
                QString(std::min(200, int(rootBytes - root.toUtf8().size() - 1)), QLatin1Char('r'));
    QCOMPARE(root.toUtf8().size(), rootBytes);
    const QString folder = DayFolder(root, day);
    QVERIFY(ForceDirectories(folder));
    const QString path = folder + name;
    QVERIFY(path.toUtf8().size() < 4096 - 1);
    for (const QByteArray& content : {QByteArray("first"), QByteArray("second")}) {
        WriteFileAtomically(path, content.constData(), std::size_t(content.size()));
        QCOMPARE(ReadAll(path), content);
    }
    QCOMPARE(Entries(folder), QStringList{name});
#endif
}

QTEST_GUILESS_MAIN(TestShotFiles)
#include "tst_shotfiles.moc"
