// The sweep over old pictures on a real tree: what it may remove (only this
// program's pictures in day folders directly under the root, then a day
// folder it emptied) and what it keeps (everything else, today, the newest
// days with pictures, the newest picture), with links, mounts, a clock set
// wrong, failures and a cancel.
#include "capture/PictureSweep.h"
#include "capture/ShotFiles.h"
#include "capture/StorageSweeper.h"
#include "common/ArchiveFiles.h"
#include "common/FileStore.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

const QStringList kTypes{QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bmp")};
const QByteArray kPicture(1000, 'j'); // every picture of the tree: 1000 bytes

// Every entry below `folder` with what it holds: a file's bytes, a link's
// target; links are not followed.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString rel = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            out[rel] = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            out[rel] = "<folder>";
        else
            out[rel] = ReadAll(info.filePath());
    }
    return out;
}

// A link of the file system at `link`. Where Qt can make only a shortcut
// file (Windows), which the file system sees as an ordinary file, none is
// left: false.
bool Link(const QString& target, const QString& link) {
    if (!QFile::link(target, link))
        return false;
    if (QFileInfo(link).isSymbolicLink())
        return true;
    QFile::remove(link);
    return false;
}

// A home-like folder used as the root: the program's day folders among a
// user's own files, look-alikes, links and pictures of other types.
struct Archive {
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("home"));
    QString outside = dir.filePath(QStringLiteral("outside"));

    Archive() {
        for (const char* picture :
             {"2026-11-01/10：00：00.jpg", "2026-11-01/11：00：00.png", "2026-11-03/09：00：00.jpg",
              "2026-11-03/09：00：15.jpg", "2026-11-20/23：59：59.bmp", "2026-12-10/08：00：00.jpg",
              "2026-12-10/08：00：15.jpg", "2026-12-13/09：00：00.jpg", "2026-12-13/09：00：15.jpg",
              "2026-12-13/09：00：30.jpg"})
            WriteAll(Path(picture), kPicture);
        // Not pictures of a day folder, whatever their names say.
        for (const char* foreign :
             {".bashrc", "Documents/report.txt", "Documents/2026-11-01/09：00：00.jpg",
              "09：00：00.jpg", "2026-13-45/09：00：00.jpg", "2026-12-1/09：00：00.jpg",
              "2026-02-30/09：00：00.jpg", "2026-11-01x/09：00：00.jpg", "2026-11-01/notes.txt",
              "2026-11-01/10：00：00.jpeg", "2026-11-01/12：00：00.JPG",
              "2026-11-01/25：00：00.jpg", "2026-11-01/sub/12：00：00.jpg",
              "2026-11-01/13：00：00.jpg/inside.jpg"})
            WriteAll(Path(foreign), "user's own");
#ifndef _WIN32
        // A name only other systems can hold.
        WriteAll(Path("2026-11-01/10:00:00.jpg"), "user's own");
#endif
        WriteAll(outside + QStringLiteral("/09：00：00.jpg"), "outside");
        WriteAll(outside + QStringLiteral("/keep.jpg"), "outside");
        // A day folder that is a link to a folder outside, and a picture
        // name that is a link to a file outside.
        Link(outside, Path("2026-11-02"));
        linkKeepsNov20 =
            Link(outside + QStringLiteral("/keep.jpg"), Path("2026-11-20/09：30：00.jpg"));
        Link(outside, Path("2026-11-01/outside"));
    }
    // Whether the link in 2026-11-20 keeps that folder once its picture
    // went (there are no links of the file system on Windows).
    bool linkKeepsNov20 = false;
    QString Path(const char* rel) const {
        return root + QLatin1Char('/') + QString::fromUtf8(rel);
    }
};

SweepSummary Sweep(const SweepRules& rules) {
    const std::atomic<bool> cancel{false};
    const auto files = ArchiveFiles::Create();
    return SweepPictures(*files, rules, cancel);
}

SweepRules Rules(const QString& root, const QDate& today, int keepDays, qint64 maxBytes) {
    return SweepRules{root, kTypes, today, keepDays, maxBytes};
}

// Passes the removal through, except for the names in `refused`, and can
// hold one removal until the test lets it go on.
class SeamFiles final : public ArchiveFiles {
public:
    std::unique_ptr<ArchiveFiles> real = ArchiveFiles::Create();
    QSet<QString> refused;
    int holdAt = -1; // the removal (counted from 1) that waits
    QSemaphore reached;
    QSemaphore release;
    std::atomic<int> removals{0};

    bool OpenRoot(const QString& root) override { return real->OpenRoot(root); }
    QStringList Folders(const NameFilter& wanted) override { return real->Folders(wanted); }
    bool OpenFolder(const QString& name) override { return real->OpenFolder(name); }
    std::optional<std::vector<File>> Files(const NameFilter& wanted) override {
        return real->Files(wanted);
    }
    FileStore::Failure RemoveFile(const QString& name) override {
        if (refused.contains(name))
            return QStringLiteral("refused");
        if (++removals == holdAt) {
            reached.release();
            release.acquire();
        }
        return real->RemoveFile(name);
    }
    bool RemoveFolderIfEmpty() override { return real->RemoveFolderIfEmpty(); }
};

// Days of `count` pictures each, from 2026-01-01 on.
void ManyPictures(const QString& root, int days, int perDay) {
    for (int d = 0; d < days; ++d) {
        const QString folder = DayFolder(root, QDate(2026, 1, 1).addDays(d));
        for (int i = 0; i < perDay; ++i)
            WriteAll(folder + ShotFileName(QDateTime(QDate(2026, 1, 1), QTime(0, 0).addSecs(i)),
                                           QStringLiteral(".jpg")),
                     "p");
    }
}

} // namespace

class TestPictureSweep : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void sweep_data();
    void sweep();
    void otherMountIsLeftAlone();
    void bindMountIsNotEntered();
    void missingRoot();
    void rootThroughALink();
    void failureToldOnceAndTheSweepGoesOn();
    void cancelMidSweep();
    void destroyedMidSweep();

    void cleanup() { FileStore::SetMountIdentityForTests(nullptr); }
};

void TestPictureSweep::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("day");

    QTest::newRow("picture") << QStringLiteral("14：05：09.jpg") << true << false;
    QTest::newRow("png") << QStringLiteral("00：00：00.png") << true << false;
    QTest::newRow("last second") << QStringLiteral("23：59：59.bmp") << true << false;
    QTest::newRow("no such hour") << QStringLiteral("24：00：00.jpg") << false << false;
    QTest::newRow("no such minute") << QStringLiteral("12：60：00.jpg") << false << false;
    QTest::newRow("ascii colons") << QStringLiteral("14:05:09.jpg") << false << false;
    QTest::newRow("other type") << QStringLiteral("14：05：09.jpeg") << false << false;
    QTest::newRow("type in capitals") << QStringLiteral("14：05：09.JPG") << false << false;
    QTest::newRow("more after") << QStringLiteral("14：05：09.jpg.bak") << false << false;
    QTest::newRow("more before") << QStringLiteral("x14：05：09.jpg") << false << false;
    QTest::newRow("short") << QStringLiteral("4：05：09.jpg") << false << false;
    QTest::newRow("full-width digits") << QStringLiteral("１4：05：09.jpg") << false << false;
    QTest::newRow("day") << QStringLiteral("2026-12-13") << false << true;
    QTest::newRow("leap day") << QStringLiteral("2024-02-29") << false << true;
    QTest::newRow("no leap day") << QStringLiteral("2026-02-29") << false << false;
    QTest::newRow("month 13") << QStringLiteral("2026-13-45") << false << false;
    QTest::newRow("one-digit day") << QStringLiteral("2026-12-1") << false << false;
    QTest::newRow("more after day") << QStringLiteral("2026-12-13x") << false << false;
    QTest::newRow("slashes") << QStringLiteral("2026/12/13") << false << false;
    QTest::newRow("signed") << QStringLiteral("+026-12-13") << false << false;
}

void TestPictureSweep::names() {
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QFETCH(bool, day);
    QCOMPARE(IsShotFileName(name, kTypes), picture);
    QCOMPARE(DayOfFolderName(name).isValid(), day);
    if (day)
        QCOMPARE(DayFolder(QStringLiteral("r"), DayOfFolderName(name)),
                 QStringLiteral("r/") + name + QLatin1Char('/'));
}

void TestPictureSweep::sweep_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("todayHasPicture"); // 08：00：00.jpg in today's folder first
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QStringList>("removed");

    const QDate today(2026, 12, 13);
    const QStringList nov1{QStringLiteral("2026-11-01/10：00：00.jpg"),
                           QStringLiteral("2026-11-01/11：00：00.png")};
    // Emptied, so its folder goes too.
    const QStringList nov3{QStringLiteral("2026-11-03/09：00：00.jpg"),
                           QStringLiteral("2026-11-03/09：00：15.jpg"),
                           QStringLiteral("2026-11-03")};
    // A link stays in it, where the file system makes one.
    const QStringList nov20{QStringLiteral("2026-11-20/23：59：59.bmp")};
    const QStringList dec10{QStringLiteral("2026-12-10/08：00：00.jpg"),
                            QStringLiteral("2026-12-10/08：00：15.jpg"),
                            QStringLiteral("2026-12-10")};
    const QStringList dec13first{QStringLiteral("2026-12-13/09：00：00.jpg"),
                                 QStringLiteral("2026-12-13/09：00：15.jpg")};

    QTest::newRow("everything off") << today << false << 0 << qint64(0) << QStringList();
    QTest::newRow("keep 3 days") << today << false << 3 << qint64(0) << nov1 + nov3;
    QTest::newRow("keep 1 day: today")
        << today << false << 1 << qint64(0) << nov1 + nov3 + nov20 + dec10;
    QTest::newRow("keep more days than there are")
        << today << false << 3650 << qint64(0) << QStringList();
    QTest::newRow("keep 3 before today's first picture")
        << today.addDays(1) << false << 3 << qint64(0) << nov1 + nov3;
    QTest::newRow("keep 1 after today's first picture")
        << today.addDays(1) << true << 1 << qint64(0)
        << nov1 + nov3 + nov20 + dec10 + dec13first +
               QStringList{QStringLiteral("2026-12-13/09：00：30.jpg"),
                           QStringLiteral("2026-12-13")};
    // Days with pictures count, not calendar days: a year of nothing
    // between them empties nothing.
    QTest::newRow("clock a year forward")
        << today.addYears(1) << false << 2 << qint64(0) << nov1 + nov3 + nov20;
    QTest::newRow("clock a year forward, a picture taken")
        << today.addYears(1) << true << 2 << qint64(0) << nov1 + nov3 + nov20 + dec10;
    QTest::newRow("clock a year back")
        << today.addYears(-1) << true << 2 << qint64(0) << nov1 + nov3 + nov20 + dec10;
    // 10 pictures of 1000 bytes: the oldest go until 6500 fit.
    QTest::newRow("budget") << today << false << 0 << qint64(6500) << nov1 + nov3;
    QTest::newRow("budget already held") << today << false << 0 << qint64(10000) << QStringList();
    QTest::newRow("budget smaller than a picture: the newest stays")
        << today << false << 0 << qint64(1) << nov1 + nov3 + nov20 + dec10 + dec13first;
    // Days dated after today (a clock set back) go before today's pictures.
    QTest::newRow("budget with the clock a year back")
        << today.addYears(-1) << true << 0 << qint64(2500)
        << nov1 + nov3 + nov20 + dec10 + dec13first;
    QTest::newRow("budget with the clock back, today's go last")
        << today.addYears(-1) << true << 0 << qint64(1)
        << nov1 + nov3 + nov20 + dec10 + dec13first +
               QStringList{QStringLiteral("2026-12-13/09：00：30.jpg"),
                           QStringLiteral("2026-12-13")};
    QTest::newRow("keep 4 days and a budget")
        << today << false << 4 << qint64(4500)
        << nov1 + nov3 + nov20 + QStringList{QStringLiteral("2026-12-10/08：00：00.jpg")};
}

void TestPictureSweep::sweep() {
    QFETCH(QDate, today);
    QFETCH(bool, todayHasPicture);
    QFETCH(int, keepDays);
    QFETCH(qint64, maxBytes);
    QFETCH(QStringList, removed);

    Archive archive;
    const QString todays = DayFolder(archive.root, today) + QStringLiteral("08：00：00.jpg");
    if (todayHasPicture)
        WriteAll(todays, kPicture);
    const QMap<QString, QByteArray> before = Snapshot(archive.root);
    const QMap<QString, QByteArray> outside = Snapshot(archive.outside);

    const SweepSummary summary = Sweep(Rules(archive.root, today, keepDays, maxBytes));

    if (!archive.linkKeepsNov20 && removed.contains(QStringLiteral("2026-11-20/23：59：59.bmp")))
        removed << QStringLiteral("2026-11-20");
    QMap<QString, QByteArray> expected = before;
    qint64 removedPictures = 0;
    for (const QString& rel : removed) {
        QVERIFY2(expected.remove(rel) == 1, qPrintable(rel));
        removedPictures += rel.endsWith(QLatin1String(".jpg")) ||
                           rel.endsWith(QLatin1String(".png")) ||
                           rel.endsWith(QLatin1String(".bmp"));
    }
    QCOMPARE(Snapshot(archive.root), expected);
    QCOMPARE(Snapshot(archive.outside), outside);
    if (todayHasPicture)
        QVERIFY(QFileInfo::exists(todays)); // today's newest, in every case

    QVERIFY(summary.rootFound);
    QVERIFY(!summary.cancelled);
    QCOMPARE(summary.removedPictures, removedPictures);
    QCOMPARE(summary.removedBytes, removedPictures * kPicture.size());
    const qint64 pictures = 10 + (todayHasPicture ? 1 : 0);
    QCOMPARE(summary.keptPictures, pictures - removedPictures);
    QCOMPARE(summary.keptBytes, summary.keptPictures * kPicture.size());
    QCOMPARE(summary.failedPictures, qint64(0));
    if (maxBytes > 0)
        QVERIFY(summary.keptBytes <= maxBytes || summary.keptPictures == 1);
    qint64 listed = 0;
    for (const DayUsage& day : summary.days)
        listed += day.bytes;
    QCOMPARE(listed, summary.keptBytes);

    // A second sweep with the same rules finds nothing more to do.
    QCOMPARE(Sweep(Rules(archive.root, today, keepDays, maxBytes)).removedPictures, qint64(0));
}

void TestPictureSweep::otherMountIsLeftAlone() {
    Archive archive;
    // The system says a day folder and one picture lie on another mount.
    FileStore::SetMountIdentityForTests([](const QString& path) -> std::optional<quint64> {
        if (path.endsWith(QLatin1String("/2026-11-03")) ||
            path.endsWith(QStringLiteral("/2026-12-10/08：00：00.jpg")))
            return 0xFFFF'FFFFu;
        return std::nullopt;
    });
    const SweepSummary summary = Sweep(Rules(archive.root, QDate(2026, 12, 13), 1, 0));
    QVERIFY(QFileInfo::exists(archive.Path("2026-11-03/09：00：00.jpg")));
    QVERIFY(QFileInfo::exists(archive.Path("2026-12-10/08：00：00.jpg")));
    QVERIFY(!QFileInfo::exists(archive.Path("2026-12-10/08：00：15.jpg")));
    QVERIFY(!QFileInfo::exists(archive.Path("2026-11-01/10：00：00.jpg")));
    // What lies on another mount is not counted as the program's either.
    QCOMPARE(summary.removedPictures, qint64(4));
    QCOMPARE(summary.keptPictures, qint64(3));
    QCOMPARE(summary.failedPictures, qint64(0));
}

void TestPictureSweep::bindMountIsNotEntered() {
    Archive archive;
    // Another folder mounted as an old day folder: the device alone would
    // not tell it is not the root's.
    const QString mountPoint = archive.Path("2026-10-01");
    QVERIFY(QDir().mkpath(mountPoint));
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("--bind"), archive.outside, mountPoint}) != 0)
        QSKIP("cannot mount here (needs root and mount rights)");
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};
    const QMap<QString, QByteArray> outside = Snapshot(archive.outside);

    const SweepSummary summary = Sweep(Rules(archive.root, QDate(2026, 12, 13), 1, 1));
    QCOMPARE(Snapshot(archive.outside), outside);
    QVERIFY(QFileInfo(mountPoint).isDir());
    QCOMPARE(summary.keptPictures, qint64(1));
    QCOMPARE(summary.removedPictures, qint64(9));
}

void TestPictureSweep::missingRoot() {
    QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("file")), "not a folder");
    for (const QString& root :
         {dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("file"))}) {
        const SweepSummary summary = Sweep(Rules(root, QDate(2026, 12, 13), 1, 1));
        QVERIFY(!summary.rootFound);
        QCOMPARE(summary.removedPictures, qint64(0));
    }
}

void TestPictureSweep::rootThroughALink() {
    // The root the user chose may itself be a link: that is followed, and
    // the rules hold behind it as they do anywhere.
    Archive archive;
    const QString link = archive.dir.filePath(QStringLiteral("pictures"));
    if (!Link(archive.root, link))
        QSKIP("no links of the file system here");
    const QMap<QString, QByteArray> outside = Snapshot(archive.outside);
    const SweepSummary summary = Sweep(Rules(link, QDate(2026, 12, 13), 3, 0));
    QVERIFY(summary.rootFound);
    QCOMPARE(summary.removedPictures, qint64(4));
    QVERIFY(!QFileInfo::exists(archive.Path("2026-11-01/10：00：00.jpg")));
    QVERIFY(QFileInfo::exists(archive.Path("2026-11-20/23：59：59.bmp")));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(Snapshot(archive.outside), outside);
}

void TestPictureSweep::failureToldOnceAndTheSweepGoesOn() {
    Archive archive;
    const QSet<QString> refused{QStringLiteral("10：00：00.jpg"), QStringLiteral("23：59：59.bmp")};
    StorageSweeper sweeper([&refused]() -> std::unique_ptr<ArchiveFiles> {
        auto files = std::make_unique<SeamFiles>();
        files->refused = refused;
        return files;
    });
    QSignalSpy finished(&sweeper, &StorageSweeper::Finished);

    // The refused pictures stay; the budget is met by taking the next ones
    // instead.
    SweepRules rules = Rules(archive.root, QDate(2026, 12, 13), 0, 5500);
    sweeper.Request(rules);
    QVERIFY(finished.wait(10000));
    auto summary = finished.takeFirst().at(0).value<SweepSummary>();
    QCOMPARE(summary.failedPictures, qint64(2));
    QCOMPARE(summary.failures, QStringList({archive.Path("2026-11-01/10：00：00.jpg"),
                                            archive.Path("2026-11-20/23：59：59.bmp")}));
    QVERIFY(QFileInfo::exists(archive.Path("2026-11-01/10：00：00.jpg")));
    QVERIFY(QFileInfo::exists(archive.Path("2026-11-20/23：59：59.bmp")));
    QCOMPARE(summary.removedPictures, qint64(5));
    QCOMPARE(summary.keptBytes, qint64(5000));

    // Told once: the next sweep fails on the same pictures and lists none.
    rules.maxBytes = 4500;
    sweeper.Request(rules);
    QVERIFY(finished.wait(10000));
    summary = finished.takeFirst().at(0).value<SweepSummary>();
    QCOMPARE(summary.failedPictures, qint64(2));
    QCOMPARE(summary.failures, QStringList());
    QCOMPARE(summary.removedPictures, qint64(1));
    QCOMPARE(summary.keptBytes, qint64(4000));
}

void TestPictureSweep::cancelMidSweep() {
    QTemporaryDir dir;
    ManyPictures(dir.path(), 4, 500);
    SeamFiles* files = nullptr;
    StorageSweeper sweeper([&files]() -> std::unique_ptr<ArchiveFiles> {
        auto made = std::make_unique<SeamFiles>();
        made->holdAt = 700;
        files = made.get();
        return made;
    });
    QSignalSpy finished(&sweeper, &StorageSweeper::Finished);
    sweeper.Request(Rules(dir.path(), QDate(2026, 1, 4), 1, 0));
    QVERIFY(sweeper.Running());
    // A request while it runs waits; a cancel drops it with the sweep.
    sweeper.Request(Rules(dir.path(), QDate(2026, 1, 4), 1, 0));
    QVERIFY(files->reached.tryAcquire(1, 10000));
    sweeper.Cancel();
    files->release.release();

    QVERIFY(finished.wait(10000));
    const auto summary = finished.takeFirst().at(0).value<SweepSummary>();
    QVERIFY(summary.cancelled);
    // The removal in progress finished; nothing after it was done.
    QCOMPARE(summary.removedPictures, qint64(700));
    qint64 left = 0;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++left;
    }
    QCOMPARE(left, qint64(2000 - 700));
    QVERIFY(!finished.wait(200)); // the waiting request went with the cancel
    QVERIFY(!sweeper.Running());
}

void TestPictureSweep::destroyedMidSweep() {
    QTemporaryDir dir;
    ManyPictures(dir.path(), 4, 1500);
    SeamFiles* files = nullptr;
    auto sweeper = std::make_unique<StorageSweeper>([&files]() -> std::unique_ptr<ArchiveFiles> {
        auto made = std::make_unique<SeamFiles>();
        made->holdAt = 10;
        files = made.get();
        return made;
    });
    int reports = 0;
    QObject::connect(sweeper.get(), &StorageSweeper::Finished, [&reports] { ++reports; });
    sweeper->Request(Rules(dir.path(), QDate(2026, 1, 4), 1, 0));
    QVERIFY(files->reached.tryAcquire(1, 10000));
    // The window closes: the sweeper goes at once, mid-sweep.
    files->release.release();
    sweeper.reset();
    QCoreApplication::processEvents();
    QCOMPARE(reports, 0);
    qint64 left = 0;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++left;
    }
    QVERIFY2(left > 6000 - 4500, qPrintable(QString::number(left))); // far from done
}

QTEST_GUILESS_MAIN(TestPictureSweep)
#include "tst_picturesweep.moc"
