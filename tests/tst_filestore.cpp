// The file operations of the platform layer that the settings and the
// pictures do not show by themselves: the in-place rewrite.
#include "common/FileStore.h"
#ifndef _WIN32 // POSIX: file-size limits and killed children
#include "support/FileSizeLimit.h"
#endif
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFileStore : public QObject {
    Q_OBJECT

private slots:
    void rewriteInPlace_data();
    void rewriteInPlace();
};

void TestFileStore::rewriteInPlace_data() {
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("room"); // the largest size a file may reach
    QTest::addColumn<bool>("written");

    QTest::newRow("grows past the room") << 200 << 300 << 250 << false;
    QTest::newRow("grows into a full disk") << 200 << 201 << 200 << false;
    QTest::newRow("grows within the room") << 200 << 300 << 300 << true;
    QTest::newRow("same size on a full disk") << 200 << 200 << 200 << true;
    QTest::newRow("shrinks on a full disk") << 200 << 50 << 200 << true;
}

void TestFileStore::rewriteInPlace() {
#ifdef _WIN32
    QSKIP("Windows has no per-process file-size limit to stand in for a full disk");
#else
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(int, room);
    QFETCH(bool, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QByteArray before;
    for (int i = 0; before.size() < oldSize; ++i)
        before += "Key" + QByteArray::number(i) + "=old value\r\n";
    before.truncate(oldSize);
    QByteArray after;
    for (int i = 0; after.size() < newSize; ++i)
        after += "Other" + QByteArray::number(i) + "=new\r\n";
    after.truncate(newSize);
    QVERIFY(WriteAll(path, before));
    const ino_t inode = Inode(path);

    FileStore::Failure failure;
    {
        FileSizeLimit limit(static_cast<rlim_t>(room));
        QVERIFY(limit.ok());
        failure = FileStore::RewriteInPlace(path, after);
    }
    QCOMPARE(!failure, written);
    // Byte for byte the old file, or exactly the new one; never a mix.
    QCOMPARE(ReadAll(path), written ? after : before);
    QCOMPARE(Inode(path), inode);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Config.ini"});
#endif
}

QTEST_GUILESS_MAIN(TestFileStore)
#include "tst_filestore.moc"
