// Emptying a folder the user named, as the folder command does it: the same
// contract on every system, so this runs on Linux and under Wine.
#include "common/AppError.h"
#include "common/DeleteTree.h"
#include "common/FileStore.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr QFileDevice::Permissions kReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther;

bool Writable(const QString& path) {
    return QFile::permissions(path) & QFileDevice::WriteOwner;
}

// Hidden as each system hides a file: a leading dot, and on Windows the
// attribute too.
bool Hide(const QString& path) {
#ifdef _WIN32
    return SetFileAttributesW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
        FILE_ATTRIBUTE_HIDDEN);
#else
    return QFileInfo(path).fileName().startsWith(QLatin1Char('.'));
#endif
}

bool HardLink(const QString& existing, const QString& link) {
#ifdef _WIN32
    return CreateHardLinkW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(link).utf16()),
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(existing).utf16()), nullptr);
#else
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) ==
           0;
#endif
}

} // namespace

class TestDeleteTree : public QObject {
    Q_OBJECT

private slots:
    void everyKindOfEntryGoes_data();
    void everyKindOfEntryGoes();
    void hardLinkedFileKeepsItsPermissions();
    void whatCannotGoStaysAndIsReported();
    void refusesWhatIsNoFolder();

    void cleanup() { FileStore::SetMountIdentityForTests(nullptr); }
};

void TestDeleteTree::everyKindOfEntryGoes_data() {
    QTest::addColumn<QString>("entry"); // a file, or a folder when it ends in "/"
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("picture") << "09：00：00.jpg" << false << false;
    QTest::newRow("read-only picture") << "09：00：00.jpg" << true << false;
    QTest::newRow("hidden picture") << ".09：00：00.jpg" << false << true;
    QTest::newRow("read-only hidden picture") << ".09：00：00.jpg" << true << true;
    QTest::newRow("picture in sub-folders") << "sub/deeper/09：01：00.jpg" << false << false;
    QTest::newRow("read-only picture in a sub-folder") << "sub/09：01：00.jpg" << true << false;
    QTest::newRow("empty sub-folder") << "sub/" << false << false;
    QTest::newRow("read-only sub-folder") << "sub/" << true << false;
}

void TestDeleteTree::everyKindOfEntryGoes() {
    QFETCH(QString, entry);
    QFETCH(bool, readOnly);
    QFETCH(bool, hidden);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString today = dir.filePath(QStringLiteral("2015-12-22"));
    const QString path = today + QLatin1Char('/') + entry;
    if (entry.endsWith(QLatin1Char('/')))
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(WriteAll(path, "jpeg"));
    QVERIFY(WriteAll(today + QStringLiteral("/10：00：00.jpg"), "jpeg"));
    if (hidden)
        QVERIFY(Hide(path));
    if (readOnly) {
        QVERIFY(QFile::setPermissions(path, kReadOnly | QFileDevice::ExeOwner));
        if (!entry.endsWith(QLatin1Char('/')))
            QVERIFY(!Writable(path));
    }

    QCOMPARE(DeleteTree().Run(today + QLatin1Char('/')), QStringList());
    QVERIFY(!QFileInfo::exists(today));
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestDeleteTree::hardLinkedFileKeepsItsPermissions() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("outside.jpg"));
    const QString today = dir.filePath(QStringLiteral("2015-12-22"));
    QVERIFY(WriteAll(outside, "outside"));
    QVERIFY(QDir().mkpath(today + QStringLiteral("/sub")));
    QVERIFY(QFile::setPermissions(outside, kReadOnly));
    for (const QString& link :
         {today + QStringLiteral("/linked.jpg"), today + QStringLiteral("/sub/linked.jpg")})
        QVERIFY2(HardLink(outside, link), qPrintable(link));

    QCOMPARE(DeleteTree().Run(today), QStringList());
    QVERIFY(!QFileInfo::exists(today));
    // The file outside is as it was: read-only, with its content.
    QCOMPARE(ReadAll(outside), QByteArray("outside"));
    QVERIFY(!Writable(outside));
    QFile::setPermissions(outside, kReadOnly | QFileDevice::WriteOwner);
}

void TestDeleteTree::whatCannotGoStaysAndIsReported() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString today = QDir(dir.path()).absoluteFilePath(QStringLiteral("2015-12-22"));
    for (const char* name : {"a.jpg", "sub/b.jpg", "sub/mnt/held.jpg", "sub/c.jpg", "z/d.jpg"})
        QVERIFY(WriteAll(today + QLatin1Char('/') + QLatin1String(name), "jpeg"));
    // A folder mounted from elsewhere, as the system would tell.
    FileStore::SetMountIdentityForTests([](const QString& path) -> std::optional<quint64> {
        if (path.endsWith(QLatin1String("/sub/mnt")))
            return 0xFFFF'FFFFu;
        return std::nullopt;
    });

    QStringList left = DeleteTree().Run(today);
    for (QString& path : left)
        path = QDir(today).relativeFilePath(QDir::fromNativeSeparators(path));
    left.sort();
    // The mounted folder, and the folders that could not go for it.
    QCOMPARE(left,
             QStringList({QStringLiteral("."), QStringLiteral("sub"), QStringLiteral("sub/mnt")}));
    QStringList stayed;
    QDirIterator it(today, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        stayed << QDir(today).relativeFilePath(it.next());
    stayed.sort();
    QCOMPARE(stayed, QStringList({QStringLiteral("sub"), QStringLiteral("sub/mnt"),
                                  QStringLiteral("sub/mnt/held.jpg")}));
}

void TestDeleteTree::refusesWhatIsNoFolder() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.jpg"));
    WriteAll(file, "jpeg");
    // Qt links by a shortcut on Windows, which must carry its suffix.
#ifdef _WIN32
    const QString link = dir.filePath(QStringLiteral("link.lnk"));
#else
    const QString link = dir.filePath(QStringLiteral("link"));
#endif
    QVERIFY(QFile::link(file, link));
    for (const QString& path : {file, file + QLatin1Char('/'), link,
                                dir.filePath(QStringLiteral("missing/")), QString()}) {
        bool thrown = false;
        try {
            DeleteTree().Run(path);
        } catch (const EFileError&) {
            thrown = true;
        }
        QVERIFY2(thrown, qPrintable(path));
    }
    QVERIFY(QFileInfo(file).isFile());
    QVERIFY(QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestDeleteTree)
#include "tst_deletetree.moc"
