#include "desktop/UserFolders.h"
#include "settings/IniHelper.h"
#include "support/EnvVar.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class tst_IniHelper : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stringsAndIntegersRoundTrip();
    void integerReadingRule_data();
    void integerReadingRule();
    void everyCallSeesTheFileAsItIs();
    void writeCreatesMissingFolder();
    void failedWritesReturnFalse();
    void failedReadsGiveFailureResults();
    void locationBesideExecutable();
    void locationInUserConfigFolder_data();
    void locationInUserConfigFolder();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_IniHelper::init() {
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "/Config.ini");
    QDir(QFileInfo(m_path).absolutePath()).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    SetConfigFilePathForTests(m_path);
}

void tst_IniHelper::cleanup() {
    SetConfigFilePathForTests(QString());
}

void tst_IniHelper::stringsAndIntegersRoundTrip() {
    QCOMPARE(ReadIniString("Main", "RootSavePath", "D:\\"), QString("D:\\"));
    QCOMPARE(ReadIniInteger("Main", "PicType", 0), 0);
    QVERIFY(!QFileInfo::exists(m_path));

    QVERIFY(WriteIniString("Main", "RootSavePath", "D:\\"));
    QVERIFY(WriteIniInteger("Main", "PicType", 2));
    QVERIFY(WriteIniInteger("Main", "MarkHorPix", -5));
    QVERIFY(WriteIniString("Main", "MarkPreText", ""));
    QCOMPARE(ReadAll(m_path), QByteArray("[Main]\r\nRootSavePath=D:\\\r\nPicType=2\r\n"
                                         "MarkHorPix=-5\r\nMarkPreText=\r\n"));

    QCOMPARE(ReadIniString("Main", "RootSavePath", ""), QString("D:\\"));
    QCOMPARE(ReadIniInteger("Main", "PicType", 0), 2);
    QCOMPARE(ReadIniInteger("Main", "MarkHorPix", 0), -5);
    // Present but empty: empty as text, no number as an integer.
    QCOMPARE(ReadIniString("Main", "MarkPreText", "default"), QString(""));
    QCOMPARE(ReadIniInteger("Main", "MarkPreText", 7), 7);
}

void tst_IniHelper::integerReadingRule_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("value");
    QTest::newRow("7 (past the list)") << QByteArray("7") << 7;
    QTest::newRow("-1") << QByteArray("-1") << -1;
    QTest::newRow("abc gives default") << QByteArray("abc") << 0;
    QTest::newRow("0x1") << QByteArray("0x1") << 1;
    QTest::newRow("$A") << QByteArray("$A") << 10;
    QTest::newRow("blank after gives default") << QByteArray("1 ") << 0;
}

void tst_IniHelper::integerReadingRule() {
    QFETCH(QByteArray, stored);
    QFETCH(int, value);
    WriteAll(m_path, "[Main]\r\nPicType=" + stored + "\r\n");
    QCOMPARE(ReadIniInteger("Main", "PicType", 0), value);
}

void tst_IniHelper::everyCallSeesTheFileAsItIs() {
    QVERIFY(WriteIniString("Main", "Interval", "15"));
    WriteAll(m_path, "[Main]\r\nInterval=42\r\n");
    QCOMPARE(ReadIniString("Main", "Interval", ""), QString("42"));
    QVERIFY(WriteIniString("Main", "Interval", "16"));
    QCOMPARE(ReadIniInteger("Main", "Interval", 0), 16);
    QFile::remove(m_path);
    QCOMPARE(ReadIniString("Main", "Interval", "15"), QString("15"));
}

void tst_IniHelper::writeCreatesMissingFolder() {
    const QString path = m_dir.filePath("config-home/snapvane/Config.ini");
    SetConfigFilePathForTests(path);
    QCOMPARE(ReadIniString("Main", "Interval", "15"), QString("15"));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("config-home")));
    QVERIFY(WriteIniString("Main", "Interval", "15"));
    QCOMPARE(ReadAll(path), QByteArray("[Main]\r\nInterval=15\r\n"));
}

void tst_IniHelper::failedWritesReturnFalse() {
    // A file stands where the folder must be.
    const QString blocker = m_dir.filePath("blocker");
    WriteAll(blocker, "x");
    SetConfigFilePathForTests(blocker + "/Config.ini");
    QVERIFY(!WriteIniString("Main", "Interval", "20"));
    QVERIFY(!WriteIniInteger("Main", "PicType", 1));
    QCOMPARE(ReadAll(blocker), QByteArray("x"));

    // A value that would break the file is refused, the old one kept.
    SetConfigFilePathForTests(m_path);
    QVERIFY(WriteIniString("Main", "MarkPreText", "old"));
    QVERIFY(!WriteIniString("Main", "MarkPreText", "new\r\nInterval=1"));
    QCOMPARE(ReadAll(m_path), QByteArray("[Main]\r\nMarkPreText=old\r\n"));
}

void tst_IniHelper::failedReadsGiveFailureResults() {
    // "Config.ini" is a folder: there is a file system entry but no file.
    QVERIFY(QDir().mkpath(m_path));
    QCOMPARE(ReadIniString("Main", "Interval", "15"), QString(""));
    QCOMPARE(ReadIniInteger("Main", "PicType", 0), -1);
    QVERIFY(!WriteIniString("Main", "Interval", "15"));
    QVERIFY(QFileInfo(m_path).isDir());
}

void tst_IniHelper::locationBesideExecutable() {
    SetConfigFilePathForTests(QString());
    // The test runs from its build folder, which is writable.
    QCOMPARE(ConfigFilePath(), QDir(QCoreApplication::applicationDirPath()).filePath("Config.ini"));
    QCOMPARE(ConfigFilePathIn(m_dir.path(), {"/srv/conf/snapvane", InstalledProgramRoots()}),
             m_dir.path() + "/Config.ini");
}

void tst_IniHelper::locationInUserConfigFolder_data() {
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QString>("expected");
    const QString inHome = QDir::homePath() + "/.config/snapvane/Config.ini";
    QTest::newRow("XDG_CONFIG_HOME")
        << true << QByteArray("/srv/conf") << "/srv/conf/snapvane/Config.ini";
    QTest::newRow("unset") << false << QByteArray() << inHome;
    QTest::newRow("empty") << true << QByteArray("") << inHome;
    QTest::newRow("relative is ignored") << true << QByteArray("rel/conf") << inHome;
}

void tst_IniHelper::locationInUserConfigFolder() {
#ifdef _WIN32
    QSKIP("XDG_CONFIG_HOME and Linux's program folders; the Windows folder is tested with the "
          "Win32 backend");
#else
    QFETCH(bool, set);
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QString, expected);
    EnvVar env("XDG_CONFIG_HOME", set, xdgConfigHome);
    const SettingsPlaces places{ProgramSettingsFolder(), InstalledProgramRoots()};
    // Folders that cannot take a file: absent, and a file in place of a folder.
    QCOMPARE(ConfigFilePathIn(m_dir.filePath("no-such-folder"), places), expected);
    const QString blocker = m_dir.filePath("blocker-file");
    WriteAll(blocker, "x");
    QCOMPARE(ConfigFilePathIn(blocker, places), expected);
    // An installed program's folder, even when root may write there.
    QCOMPARE(ConfigFilePathIn("/usr/bin", places), expected);
    QCOMPARE(ConfigFilePathIn("/usr/local/bin/", places), expected);
    QCOMPARE(ConfigFilePathIn("/opt/snapvane", places), expected);
    QVERIFY(!IsSystemProgramFolder("/usrlocal/bin", places.programRoots));
#endif
}

QTEST_GUILESS_MAIN(tst_IniHelper)
#include "tst_inihelper.moc"
