#include "common/AppError.h"
#include "settings/IniFile.h"
#ifndef _WIN32 // POSIX: file-size limits and killed children
#include "support/FileSizeLimit.h"
#include "support/KilledWrite.h"
#endif
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

#ifndef _WIN32
// Runs `body` in a child process under a user who is not root (root may
// create files in any folder); its result, or -1 when it did not finish.
int AsUser(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
#endif

} // namespace

class tst_IniFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void firstWriteCreatesSectionWithKey();
    void keysAppendedInOrderAndReplacedInPlace();
    void missingFileGivesDefaultsAndCreatesNothing();
    void absentKeyGivesDefaultEmptyValueDoesNot();
    void valuesReadBackUnchanged_data();
    void valuesReadBackUnchanged();
    void namesMatchWithoutRegardToCase_data();
    void namesMatchWithoutRegardToCase();
    void longValueCutOnReading();
    void otherSectionsAndLinesKept();
    void newKeyGoesToEndOfItsSection();
    void newSectionAfterLastLineWithoutLineEnd();
    void utf16FileReadAndWrittenAsUtf16();
    void utf16FileCutInsideItsLastUnit();
    void lineBreaksRefused_data();
    void lineBreaksRefused();
    void fileInFolderThatIsAFile();
    void fullDiskKeepsOldFile();
    void inPlaceOnFullDiskKeepsOldFile();
    void replaceKeepsModeAndLink();
    void killedWriteLeavesNothing();
    void staleTemporariesClearedAtFirstUse();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_IniFile::init() {
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".ini");
    QFile::remove(m_path);
}

void tst_IniFile::firstWriteCreatesSectionWithKey() {
    IniFile ini(m_path);
    ini.WriteString("Main", "RootSavePath", "D:\\");
    QCOMPARE(ReadAll(m_path), QByteArray("[Main]\r\nRootSavePath=D:\\\r\n"));
}

void tst_IniFile::keysAppendedInOrderAndReplacedInPlace() {
    IniFile ini(m_path);
    ini.WriteString("Main", "RootSavePath", "D:\\");
    ini.WriteString("Main", "Interval", "15");
    ini.WriteString("Main", "MarkPreText", "");
    ini.WriteString("Main", "Interval", "30");
    ini.WriteString("Main", "RootSavePath", "/home/u/Pictures/Snapvane/");
    QCOMPARE(ReadAll(m_path), QByteArray("[Main]\r\n"
                                         "RootSavePath=/home/u/Pictures/Snapvane/\r\n"
                                         "Interval=30\r\n"
                                         "MarkPreText=\r\n"));
    QCOMPARE(ini.ReadString("Main", "Interval", "x"), QString("30"));
}

void tst_IniFile::missingFileGivesDefaultsAndCreatesNothing() {
    const QString path = m_dir.filePath("missing/sub/Config.ini");
    IniFile ini(path);
    QCOMPARE(ini.ReadString("Main", "RootSavePath", "D:\\"), QString("D:\\"));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("missing")));
}

void tst_IniFile::absentKeyGivesDefaultEmptyValueDoesNot() {
    WriteAll(m_path, "[Main]\r\nRootSavePath=\r\n[Other]\r\nInterval=5\r\n");
    IniFile ini(m_path);
    QCOMPARE(ini.ReadString("Main", "RootSavePath", "D:\\"), QString(""));
    QVERIFY(!ini.ReadString("Main", "RootSavePath", "D:\\").isNull());
    // A key of another section is not this section's key.
    QCOMPARE(ini.ReadString("Main", "Interval", "15"), QString("15"));
    QCOMPARE(ini.ReadString("Nope", "RootSavePath", "d"), QString("d"));
}

void tst_IniFile::valuesReadBackUnchanged_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("blanks inside") << "a b  c";
    QTest::newRow("blanks around") << "  lead and trail  ";
    QTest::newRow("equals signs") << "x=y==z=";
    QTest::newRow("chinese") << QString::fromUtf8("截图 水印：宋体");
    QTest::newRow("outside the BMP") << QString::fromUtf8("😀𠀀");
    QTest::newRow("quotes") << "\"quoted\" 'single'";
    QTest::newRow("looks like a section") << "[Other]";
    QTest::newRow("semicolon") << "; not a comment";
    QTest::newRow("tab") << "\tTab\t";
    QTest::newRow("backslashes") << "D:\\Shots\\";
    QTest::newRow("empty") << "";
}

void tst_IniFile::valuesReadBackUnchanged() {
    QFETCH(QString, value);
    IniFile ini(m_path);
    ini.WriteString("Main", "Before", "1");
    ini.WriteString("Main", "MarkPreText", value);
    ini.WriteString("Main", "After", "2");
    QCOMPARE(ini.ReadString("Main", "MarkPreText", "default"), value);
    // Rewritten in place, the neighbours stay as they were.
    ini.WriteString("Main", "MarkPreText", value + value);
    QCOMPARE(ini.ReadString("Main", "MarkPreText", "default"), value + value);
    QCOMPARE(ini.ReadString("Main", "Before", ""), QString("1"));
    QCOMPARE(ini.ReadString("Main", "After", ""), QString("2"));
    // New files are UTF-8 without a byte-order mark.
    QCOMPARE(ReadAll(m_path),
             ("[Main]\r\nBefore=1\r\nMarkPreText=" + value + value + "\r\nAfter=2\r\n").toUtf8());
}

void tst_IniFile::namesMatchWithoutRegardToCase_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("ascii") << QByteArray("[main]\r\nrootsavepath=old\r\n") << "MAIN"
                           << "RootSavePath";
    QTest::newRow("blanks around names")
        << QByteArray("  [ Main ]  \r\n  RootSavePath  =old\r\n") << "Main"
        << "RootSavePath";
    QTest::newRow("unicode") << QString::fromUtf8("[Ärger]\r\nКлюч=old\r\n").toUtf8()
                             << QString::fromUtf8("äRGER") << QString::fromUtf8("КЛЮЧ");
}

void tst_IniFile::namesMatchWithoutRegardToCase() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    WriteAll(m_path, content);
    IniFile ini(m_path);
    QCOMPARE(ini.ReadString(section, key, "def"), QString("old"));
    ini.WriteString(section, key, "new");
    QCOMPARE(ini.ReadString(section, key, "def"), QString("new"));
    // Replaced in place: still one section line and one key line.
    const QList<QByteArray> lines = ReadAll(m_path).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), content.split('\n').at(0));
    QCOMPARE(lines.at(1), (key + "=new\r").toUtf8());
}

void tst_IniFile::longValueCutOnReading() {
    const QString prefix = QString(3000, QLatin1Char('a'));
    IniFile ini(m_path);
    ini.WriteString("Main", "MarkPreText", prefix);
    // Stored whole, handed back cut.
    QVERIFY(ReadAll(m_path).contains(prefix.toLatin1()));
    QCOMPARE(ini.ReadString("Main", "MarkPreText", ""), prefix.left(IniFile::MaxValueLength));
    QCOMPARE(IniFile::MaxValueLength, 2047);

    const QString exact = QString(2047, QLatin1Char('b'));
    ini.WriteString("Main", "Exact", exact);
    QCOMPARE(ini.ReadString("Main", "Exact", ""), exact);

    // The cut never leaves half of a surrogate pair behind.
    const QString pairs = QString(2046, QLatin1Char('c')) + QString::fromUtf8("😀😀");
    ini.WriteString("Main", "Pairs", pairs);
    QCOMPARE(ini.ReadString("Main", "Pairs", ""), QString(2046, QLatin1Char('c')));
}

void tst_IniFile::otherSectionsAndLinesKept() {
    // Comments, foreign sections, LF-only lines and bytes that are not UTF-8.
    const QByteArray before = "; written by hand\n"
                              "[Other]\r\n"
                              "RootSavePath=elsewhere\r\n"
                              "[Main]\r\n"
                              "Interval=15\r\n"
                              "junk line without equals\r\n"
                              "[Third]\n"
                              "Raw=\xFF\xFE\xB2\xE2\n";
    WriteAll(m_path, before);
    IniFile ini(m_path);
    QCOMPARE(ini.ReadString("Main", "RootSavePath", "D:\\"), QString("D:\\"));
    QCOMPARE(ini.ReadString("Other", "RootSavePath", ""), QString("elsewhere"));

    ini.WriteString("Main", "Interval", "20");
    ini.WriteString("Main", "PicQuality", "90");
    QCOMPARE(ReadAll(m_path), QByteArray("; written by hand\n"
                                         "[Other]\r\n"
                                         "RootSavePath=elsewhere\r\n"
                                         "[Main]\r\n"
                                         "Interval=20\r\n"
                                         "junk line without equals\r\n"
                                         "PicQuality=90\r\n"
                                         "[Third]\n"
                                         "Raw=\xFF\xFE\xB2\xE2\n"));
}

void tst_IniFile::newKeyGoesToEndOfItsSection() {
    WriteAll(m_path, "[Main]\r\nA=1\r\n\r\n[Next]\r\nB=2\r\n[main]\r\nC=3\r\n");
    IniFile ini(m_path);
    // Only the first section of a name counts, for reading and for writing.
    QCOMPARE(ini.ReadString("Main", "C", "none"), QString("none"));
    ini.WriteString("Main", "C", "new");
    QCOMPARE(ReadAll(m_path),
             QByteArray("[Main]\r\nA=1\r\nC=new\r\n\r\n[Next]\r\nB=2\r\n[main]\r\nC=3\r\n"));
}

void tst_IniFile::newSectionAfterLastLineWithoutLineEnd() {
    WriteAll(m_path, "[Other]\r\nX=1");
    IniFile ini(m_path);
    ini.WriteString("Main", "Interval", "15");
    QCOMPARE(ReadAll(m_path), QByteArray("[Other]\r\nX=1\r\n[Main]\r\nInterval=15\r\n"));

    WriteAll(m_path, "[Main]\r\nA=1");
    ini.WriteString("Main", "B", "2");
    ini.WriteString("Main", "A", "3");
    QCOMPARE(ReadAll(m_path), QByteArray("[Main]\r\nA=3\r\nB=2\r\n"));

    WriteAll(m_path, "");
    ini.WriteString("Main", "A", "1");
    QCOMPARE(ReadAll(m_path), QByteArray("[Main]\r\nA=1\r\n"));
}

void tst_IniFile::utf16FileReadAndWrittenAsUtf16() {
    const QByteArray bom("\xFF\xFE", 2);
    WriteAll(m_path,
             bom + utf16le(QString::fromUtf8("[Main]\r\nMarkName=宋体\r\nMarkSize=18\r\n")));
    IniFile ini(m_path);
    QCOMPARE(ini.ReadString("Main", "MarkName", ""), QString::fromUtf8("宋体"));
    QCOMPARE(ini.ReadString("Main", "MarkSize", ""), QString("18"));

    ini.WriteString("Main", "MarkName", QString::fromUtf8("黑体"));
    ini.WriteString("Main", "MarkPreText", QString::fromUtf8("前缀😀"));
    QCOMPARE(ReadAll(m_path),
             bom + utf16le(QString::fromUtf8(
                       "[Main]\r\nMarkName=黑体\r\nMarkSize=18\r\nMarkPreText=前缀😀\r\n")));
    QCOMPARE(ini.ReadString("Main", "MarkPreText", ""), QString::fromUtf8("前缀😀"));

    // A UTF-16 file holding only its mark gets the section in UTF-16 too.
    WriteAll(m_path, bom);
    ini.WriteString("Main", "A", QString::fromUtf8("值"));
    QCOMPARE(ReadAll(m_path), bom + utf16le(QString::fromUtf8("[Main]\r\nA=值\r\n")));
}

void tst_IniFile::utf16FileCutInsideItsLastUnit() {
    // The mark, then one byte short: the last LF has lost its high byte.
    const QByteArray bom("\xFF\xFE", 2);
    WriteAll(m_path, bom + utf16le("[Main]\r\nInterval=20\r\nMarkSize=18\r\n").chopped(1));
    IniFile ini(m_path);
    QCOMPARE(ini.ReadString("Main", "Interval", ""), QString("20"));
    QCOMPARE(ini.ReadString("Main", "MarkSize", ""), QString("18"));

    // Written back well formed, and no longer for every further write.
    ini.WriteString("Main", "Interval", "25");
    ini.WriteString("Main", "PicType", "1");
    const QByteArray repaired =
        bom + utf16le("[Main]\r\nInterval=25\r\nMarkSize=18\r\nPicType=1\r\n");
    QCOMPARE(ReadAll(m_path), repaired);
    ini.WriteString("Main", "PicType", "1");
    QCOMPARE(ReadAll(m_path), repaired);
    QCOMPARE(ini.ReadString("Main", "MarkSize", ""), QString("18"));
}

void tst_IniFile::lineBreaksRefused_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("CR LF planting a key") << "Main"
                                          << "MarkPreText"
                                          << "a\r\nInterval=1";
    QTest::newRow("LF planting a section") << "Main"
                                           << "MarkPreText"
                                           << "a\n[Main]";
    QTest::newRow("lone CR") << "Main"
                             << "MarkPreText"
                             << "a\rb";
    QTest::newRow("line break in key") << "Main"
                                       << "Mark\nPreText"
                                       << "a";
    QTest::newRow("line break in section") << "Ma\r\nin"
                                           << "MarkPreText"
                                           << "a";
    QTest::newRow("equals in key") << "Main"
                                   << "A=B"
                                   << "a";
    QTest::newRow("empty key") << "Main"
                               << ""
                               << "a";
    QTest::newRow("bracket in section") << "Ma]in"
                                        << "MarkPreText"
                                        << "a";
}

void tst_IniFile::lineBreaksRefused() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before = "[Main]\r\nInterval=15\r\nMarkPreText=old\r\n";
    WriteAll(m_path, before);
    IniFile ini(m_path);
    try {
        ini.WriteString(section, key, value);
        QFAIL("write was not refused");
    } catch (const EFileError& e) {
        QCOMPARE(e.message(), "Unable to write to " + m_path);
    }
    QCOMPARE(ReadAll(m_path), before);
}

void tst_IniFile::fileInFolderThatIsAFile() {
    const QString blocker = m_dir.filePath("blocker");
    WriteAll(blocker, "I am a file");
    const QString path = blocker + "/Config.ini";
    IniFile ini(path);
    QCOMPARE(ini.ReadString("Main", "Interval", "15"), QString("15"));
    try {
        ini.WriteString("Main", "Interval", "20");
        QFAIL("write was not refused");
    } catch (const EFileError& e) {
        QCOMPARE(e.message(), "Unable to write to " + path);
    }
    QCOMPARE(ReadAll(blocker), QByteArray("I am a file"));
}

void tst_IniFile::fullDiskKeepsOldFile() {
#ifdef _WIN32
    QSKIP("Windows has no per-process file-size limit to stand in for a full disk");
#else
    const QString folder = m_dir.filePath("full");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/Config.ini";
    QByteArray before = "[Main]\r\n";
    for (int i = 0; i < 20; ++i)
        before += "Key" + QByteArray::number(i) + "=some value\r\n";
    WriteAll(path, before);
    IniFile ini(path);
    {
        // Room for less than the old content: the new one cannot fit.
        FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
        QVERIFY(limit.ok());
        QVERIFY_THROWS_EXCEPTION(EFileError, ini.WriteString("Main", "Key3", "changed"));
        QVERIFY_THROWS_EXCEPTION(EFileError, ini.WriteString("Main", "NewKey", "x"));
    }
    QCOMPARE(ReadAll(path), before);
    // No temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Config.ini"});
#endif
}

void tst_IniFile::inPlaceOnFullDiskKeepsOldFile() {
#ifdef _WIN32
    QSKIP("needs POSIX modes, a non-root user (setuid) and a file-size limit");
#else
    // A folder that takes no new files, holding a settings file that may be
    // written: the file is rewritten in place.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("locked");
    const QString path = folder + "/Config.ini";
    QByteArray before = "[Main]\r\n";
    for (int i = 0; i < 20; ++i)
        before += "Key" + QByteArray::number(i) + "=some value\r\n";
    WriteAll(path, before);
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const ino_t inode = Inode(path);
    QCOMPARE(AsUser([&] { return QFile(folder + "/probe").open(QIODevice::WriteOnly) ? 1 : 0; }),
             0);

    // The child's answer: 0 when written, 1 when refused.
    const auto change = [&path] {
        try {
            IniFile(path).WriteString("Main", "Key3", "a value much longer than before");
        } catch (const EFileError&) {
            return 1;
        }
        return 0;
    };
    // Growing past the free room: refused, and the old file byte for byte.
    QCOMPARE(AsUser([&] {
                 FileSizeLimit limit(static_cast<rlim_t>(before.size() + 8));
                 return change();
             }),
             1);
    QCOMPARE(ReadAll(path), before);

    // With room, written in place: the same file, the whole new content.
    QCOMPARE(AsUser(change), 0);
    QByteArray after = before;
    after.replace("Key3=some value", "Key3=a value much longer than before");
    QCOMPARE(ReadAll(path), after);
    QCOMPARE(Inode(path), inode);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Config.ini"});
#endif
}

void tst_IniFile::replaceKeepsModeAndLink() {
#ifdef _WIN32
    QSKIP("POSIX modes and symbolic links; the Windows replace is tested with the Win32 files");
#else
    WriteAll(m_path, "[Main]\r\nA=1\r\n");
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString link = m_dir.filePath("link.ini");
    QVERIFY(QFile::link(m_path, link));

    IniFile ini(link);
    ini.WriteString("Main", "A", "2");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(m_path), QByteArray("[Main]\r\nA=2\r\n"));
    QCOMPARE(QFile::permissions(m_path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile::remove(link);
#endif
}

void tst_IniFile::killedWriteLeavesNothing() {
#ifdef _WIN32
    QSKIP("needs a child that the system kills in the middle of a write (RLIMIT_FSIZE, SIGXFSZ)");
#else
    const QString folder = m_dir.filePath("killed");
    const QString path = folder + "/Config.ini";
    const QByteArray before = "[Main]\r\nInterval=15\r\n";
    WriteAll(path, before);
    const QString big(64 * 1024, QLatin1Char('x'));
    QVERIFY(
        KilledWhileWriting(4096, [&] { IniFile(path).WriteString("Main", "MarkPreText", big); }));
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Config.ini"});
#endif
}

void tst_IniFile::staleTemporariesClearedAtFirstUse() {
#ifdef _WIN32
    QSKIP("takes pid 1 for a live process; the Windows sweep is tested with the Win32 files");
#else
    const QString folder = m_dir.filePath("stale");
    const QString path = folder + "/Config.ini";
    WriteAll(path, "[Main]\r\nInterval=15\r\n");
    const QString dead = QString::number(EndedProcessId());
    // Left by killed writes of this program: the temporaries of its older
    // versions and the unfinished files of a process that has ended.
    const QStringList stale{"Config.ini.aQBxcW", "Config.ini.XyZabc",
                            ".Config.ini." + dead + "-0.part"};
    // Not ours, not stale, or not of this file.
    const QStringList kept{".Config.ini.1-0.part",
                           "Config.ini.bak",
                           "Config.ini.bak123",
                           "Config.ini.aQBxcWd",
                           "Config.ini.a1B2-3",
                           "Other.ini.aQBxcW",
                           ".Other.ini." + dead + "-0.part",
                           "Config.ini"};
    for (const QString& name : stale + kept)
        if (name != "Config.ini")
            WriteAll(folder + "/" + name, "left");
    QVERIFY(QDir().mkpath(folder + "/Config.ini.Folder"));

    QCOMPARE(IniFile(path).ReadString("Main", "Interval", ""), QString("15"));
    QStringList expected = kept + QStringList{"Config.ini.Folder"};
    expected.sort();
    QCOMPARE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        expected);
#endif
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
