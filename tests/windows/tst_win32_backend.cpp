// The Win32 backend's parts that need no display: the Run value, the locale
// formats, the settings folders and the file operations. (The working-set trim
// is not here: Wine keeps the working set as it is, so no test could see it.)
#include "common/FileStore.h"
#include "desktop/UserFolders.h"
#include "desktop/win32/Win32LocaleFormats.h"
#include "desktop/win32/Win32RunKey.h"
#include "desktop/win32/WinPaths.h"
#include "settings/IniHelper.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value as the registry has it, read without the class under test.
QString RunValue(const wchar_t* name) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return QStringLiteral("<none>");
    return QString::fromWCharArray(buffer);
}

// A date and a time as the system formats them for the user now.
QString SystemDate() {
    SYSTEMTIME t{};
    t.wYear = 2015;
    t.wMonth = 3;
    t.wDay = 7;
    wchar_t buffer[128];
    const int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, buffer, 128);
    return n > 0 ? QString::fromWCharArray(buffer, n - 1) : QString();
}

QString SystemTime() {
    SYSTEMTIME t{};
    t.wHour = 8;
    t.wMinute = 4;
    t.wSecond = 9;
    wchar_t buffer[128];
    const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, buffer, 128);
    return n > 0 ? QString::fromWCharArray(buffer, n - 1) : QString();
}

// Files through the system's own calls, so that paths past MAX_PATH work.
bool MakeFolder(const QString& path) {
    return CreateDirectoryW(LongPath(path).c_str(), nullptr) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

QByteArray ReadLong(const QString& path) {
    UniqueHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file)
        return "<unreadable>";
    QByteArray bytes(4096, '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr))
        return "<unreadable>";
    bytes.truncate(qsizetype(read));
    return bytes;
}

QStringList Entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// The id of a process that has ended.
qint64 EndedProcessId() {
    QProcess child;
    child.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
    if (!child.waitForStarted())
        return 0;
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

} // namespace

class TestWin32Backend : public QObject {
    Q_OBJECT

private slots:
    void runValueWrittenReadRemoved();
    void localeFormatsForcedAndRestored();
    void settingsFolders();
    void pictureReplacedAtomically();
    void savedFileKeepsAttributes();
    void staleUnfinishedFilesCleared();
    void longPaths();
    void treeRemovalLeavesLinkTargets();
};

void TestWin32Backend::runValueWrittenReadRemoved() {
    const QString name = QStringLiteral("SnapvaneTest");
    const std::wstring wname = name.toStdWString();
    Win32RunKey entry;
    entry.Remove(name);
    QVERIFY(entry.Write(name, QStringLiteral("C:/Program Files/青禾快照/snapvane.exe")));
    // Quoted, with the system's separators: the space does not split it.
    const QString expected = QStringLiteral("\"C:\\Program Files\\青禾快照\\snapvane.exe\"");
    QCOMPARE(RunValue(wname.c_str()), expected);
    QCOMPARE(Win32RunKey::Read(name), expected);
    // Written again with a new path: the one value changes.
    QVERIFY(entry.Write(name, QStringLiteral("D:/snapvane.exe")));
    QCOMPARE(RunValue(wname.c_str()), QStringLiteral("\"D:\\snapvane.exe\""));
    QVERIFY(entry.Remove(name));
    QCOMPARE(RunValue(wname.c_str()), QStringLiteral("<none>"));
    QCOMPARE(Win32RunKey::Read(name), QString());
    QVERIFY(!entry.Remove(name));
}

void TestWin32Backend::localeFormatsForcedAndRestored() {
    Win32LocaleFormats formats;
    const LocaleFormats::Formats before = formats.Read();
    const QString dateBefore = SystemDate();
    const QString timeBefore = SystemTime();
    QVERIFY(!before.shortDate.isEmpty());
    QVERIFY(!before.time.isEmpty());

    QVERIFY(formats.Set({QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")}));
    const LocaleFormats::Formats forced = formats.Read();
    QCOMPARE(forced.shortDate, QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(forced.time, QStringLiteral("HH:mm:ss"));
    // Every program of the session formats with them now.
    QCOMPARE(SystemDate(), QStringLiteral("2015-03-07"));
    QCOMPARE(SystemTime(), QStringLiteral("08:04:09"));

    QVERIFY(formats.Set(before));
    const LocaleFormats::Formats restored = formats.Read();
    QCOMPARE(restored.shortDate, before.shortDate);
    QCOMPARE(restored.time, before.time);
    QCOMPARE(SystemDate(), dateBefore);
    QCOMPARE(SystemTime(), timeBefore);
}

void TestWin32Backend::settingsFolders() {
    const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    QVERIFY(!appData.isEmpty());
    QCOMPARE(UserConfigFolder().toLower(), appData.toLower());
    QCOMPARE(ProgramSettingsFolder(), UserConfigFolder() + QStringLiteral("/Snapvane"));

    // Installed: the settings go to the user's folder, although Qt calls the
    // program's folder writable (as it does on Windows for any folder
    // without the read-only flag) and letter case differs.
    const SettingsPlaces places{ProgramSettingsFolder(), InstalledProgramRoots()};
    const QString installed =
        QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles")) + "/Common Files";
    QVERIFY2(QFileInfo(installed).isDir() && QFileInfo(installed).isWritable(),
             qPrintable(installed));
    const QString inAppData = ProgramSettingsFolder() + QStringLiteral("/Config.ini");
    QCOMPARE(ConfigFilePathIn(installed, places), inAppData);
    QCOMPARE(ConfigFilePathIn(installed.toUpper(), places), inAppData);
    QCOMPARE(
        ConfigFilePathIn(QDir::fromNativeSeparators(qEnvironmentVariable("SystemRoot")), places),
        inAppData);
    // A folder of the user's own keeps them beside the executable.
    QTemporaryDir own;
    QVERIFY(own.isValid());
    QCOMPARE(ConfigFilePathIn(own.path(), places), own.path() + QStringLiteral("/Config.ini"));
}

void TestWin32Backend::pictureReplacedAtomically() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("08：04：09.jpg"));
    QVERIFY(WriteAll(path, "the previous picture"));
    const QByteArray next(100000, 'j');
    QVERIFY(!FileStore::WriteFileAtomically(path, next.constData(), std::size_t(next.size())));
    QCOMPARE(ReadAll(path), next);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("08：04：09.jpg")});

    // A folder standing where the picture goes: refused, nothing left.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.jpg")));
    const FileStore::Failure failure =
        FileStore::WriteFileAtomically(dir.filePath(QStringLiteral("taken.jpg")), "x", 1);
    QVERIFY(failure);
    QVERIFY(!failure->isEmpty());
    QCOMPARE(Entries(dir.path()),
             QStringList({QStringLiteral("08：04：09.jpg"), QStringLiteral("taken.jpg")}));
}

void TestWin32Backend::savedFileKeepsAttributes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QVERIFY(WriteAll(path, "[Main]\r\nA=1\r\n"));
    const std::wstring native = LongPath(path);
    QVERIFY(SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_HIDDEN));
    QVERIFY(!FileStore::SaveFile(path, "[Main]\r\nA=2\r\n"));
    QCOMPARE(ReadAll(path), QByteArray("[Main]\r\nA=2\r\n"));
    QVERIFY(GetFileAttributesW(native.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("Config.ini")});

    // In place: the same file, the whole new content, shorter and longer.
    QVERIFY(!FileStore::RewriteInPlace(path, "[Main]\r\n"));
    QCOMPARE(ReadAll(path), QByteArray("[Main]\r\n"));
    QVERIFY(!FileStore::RewriteInPlace(path, "[Main]\r\nA=3\r\nB=4\r\n"));
    QCOMPARE(ReadAll(path), QByteArray("[Main]\r\nA=3\r\nB=4\r\n"));
}

void TestWin32Backend::staleUnfinishedFilesCleared() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qint64 deadPid = EndedProcessId();
    QVERIFY(deadPid > 0);
    const QString dead = QString::number(deadPid);
    const QString live = QString::number(GetCurrentProcessId());
    const QStringList stale{QStringLiteral(".09：00：00.jpg.") + dead + QStringLiteral("-0.part"),
                            QStringLiteral(".09：00：01.png.") + dead + QStringLiteral("-17.part")};
    QStringList kept{QStringLiteral(".09：00：02.jpg.") + live + QStringLiteral("-0.part"),
                     QStringLiteral("09：00：03.jpg.") + dead + QStringLiteral("-0.part"),
                     QStringLiteral(".notes.part"), QStringLiteral("09：00：05.jpg")};
    for (const QString& name : stale + kept)
        QVERIFY(WriteAll(dir.filePath(name), "left"));
    QVERIFY(
        !FileStore::WriteFileAtomically(dir.filePath(QStringLiteral("10：00：00.jpg")), "jpeg", 4));
    kept << QStringLiteral("10：00：00.jpg");
    kept.sort();
    QStringList entries = Entries(dir.path());
    entries.sort();
    QCOMPARE(entries, kept);
}

void TestWin32Backend::longPaths() {
    // Well past MAX_PATH (260): a picture written, replaced and removed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    for (int i = 0; folder.size() < 600; ++i) {
        folder += QLatin1Char('/') + QString(100, QChar(u'a' + i));
        QVERIFY(MakeFolder(folder));
    }
    const QString path = folder + QStringLiteral("/14：05：09.jpg");
    QVERIFY(path.size() > 600);
    for (const QByteArray& content : {QByteArray("first"), QByteArray("second")}) {
        const FileStore::Failure failure =
            FileStore::WriteFileAtomically(path, content.constData(), std::size_t(content.size()));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(ReadLong(path), content);
    }
    const QString top = dir.path() + QLatin1Char('/') + QString(100, QLatin1Char('a'));
    QCOMPARE(FileStore::RemoveTree(top), QStringList());
    QCOMPARE(GetFileAttributesW(LongPath(top).c_str()), INVALID_FILE_ATTRIBUTES);
}

void TestWin32Backend::treeRemovalLeavesLinkTargets() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(WriteAll(outside + QStringLiteral("/keep.jpg"), "kept"));
    const QString tree = dir.filePath(QStringLiteral("2015-03-07"));
    QVERIFY(WriteAll(tree + QStringLiteral("/sub/08：04：09.jpg"), "gone"));
    const std::wstring link = LongPath(tree + QStringLiteral("/sub/link"));
    const std::wstring fileLink = LongPath(tree + QStringLiteral("/file-link.jpg"));
    if (!CreateSymbolicLinkW(link.c_str(), LongPath(outside).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !CreateSymbolicLinkW(fileLink.c_str(), LongPath(outside + "/keep.jpg").c_str(), 0))
        QSKIP("this system makes no symbolic links here");
    QCOMPARE(FileStore::RemoveTree(tree), QStringList());
    QVERIFY(!QFileInfo::exists(tree));
    QCOMPARE(ReadAll(outside + QStringLiteral("/keep.jpg")), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestWin32Backend)
#include "tst_win32_backend.moc"
