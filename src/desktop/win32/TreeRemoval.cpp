// Removal of a folder tree on Windows. A reparse point (a symbolic link, a
// junction, a volume mounted in a folder) goes as a link: it is never
// entered, so nothing it points at is touched. Windows refuses to delete a
// read-only file or folder, so its attribute is taken off first; a file's is
// put back through the same handle once it is marked for deletion, so other
// links to the file keep it, as does a file that stays.
#include "common/FileStore.h"

#include "desktop/win32/WinPaths.h"

#include <QDir>

namespace {

// The attributes SetFileAttributesW and FILE_BASIC_INFO take.
constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_TEMPORARY;

// `attributes` without read-only, in the form the calls take (no bits at
// all reads as "leave unchanged" there).
DWORD Writable(DWORD attributes) {
    const DWORD out = attributes & kSettable & ~DWORD(FILE_ATTRIBUTE_READONLY);
    return out ? out : FILE_ATTRIBUTE_NORMAL;
}

bool SetBasicAttributes(HANDLE file, FILE_BASIC_INFO basic, DWORD attributes) {
    basic.FileAttributes = attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// Deletes the read-only file `path` (the link itself, for a link); on
// failure GetLastError() says why.
bool DeleteReadOnlyFile(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(),
                                  DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic))
        return false;
    // Zero times leave the file's times as they are.
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    const DWORD old = basic.FileAttributes;
    if (!SetBasicAttributes(file.get(), basic, Writable(old)))
        return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool marked = SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                                   sizeof disposition);
    const DWORD err = GetLastError();
    SetBasicAttributes(file.get(), basic, old & kSettable);
    SetLastError(err);
    return marked;
}

// Deletes the file `path`, read-only or not.
bool DeleteAnyFile(const std::wstring& path, DWORD attributes) {
    if (DeleteFileW(path.c_str()))
        return true;
    if (!(attributes & FILE_ATTRIBUTE_READONLY) || GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    return DeleteReadOnlyFile(path);
}

// Removes the empty folder (or folder link) `path`, read-only or not; a
// folder that stays keeps its attributes.
bool RemoveAnyFolder(const std::wstring& path, DWORD attributes) {
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly)
        SetFileAttributesW(path.c_str(), Writable(attributes));
    if (RemoveDirectoryW(path.c_str()))
        return true;
    const DWORD err = GetLastError();
    if (readOnly)
        SetFileAttributesW(path.c_str(), attributes & kSettable);
    SetLastError(err);
    return false;
}

class Walk final {
public:
    explicit Walk(std::optional<quint64> top) : m_top(top) {}

    void RemoveFolder(const QString& path, DWORD attributes) {
        if (FakeMountForTests(path) != m_top) {
            m_left << path;
            return;
        }
        Empty(path);
        if (!RemoveAnyFolder(LongPath(path), attributes))
            m_left << path;
    }

    const QStringList& Left() const { return m_left; }

private:
    void Empty(const QString& path) {
        const std::optional<QList<WIN32_FIND_DATAW>> entries = FolderEntries(path);
        if (!entries) {
            m_left << path;
            return;
        }
        for (const WIN32_FIND_DATAW& entry : *entries) {
            const QString child =
                path + QLatin1Char('/') + QString::fromWCharArray(entry.cFileName);
            const std::wstring native = LongPath(child);
            const bool folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            const bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            if (folder && !link) {
                RemoveFolder(child, entry.dwFileAttributes);
                continue;
            }
            // A link to a folder is removed as a folder, its target untouched.
            const bool gone = folder ? RemoveAnyFolder(native, entry.dwFileAttributes)
                                     : DeleteAnyFile(native, entry.dwFileAttributes);
            if (!gone && GetLastError() != ERROR_FILE_NOT_FOUND)
                m_left << child;
        }
    }

    std::optional<quint64> m_top;
    QStringList m_left;
};

} // namespace

namespace FileStore {

QStringList RemoveTree(const QString& folder) {
    QString path = QDir::fromNativeSeparators(folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
    if (path.isEmpty() || attributes == INVALID_FILE_ATTRIBUTES)
        return {path};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {path};
    // A link standing for the folder goes as a link; its target stays.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return RemoveAnyFolder(LongPath(path), attributes) ? QStringList() : QStringList{path};
    Walk walk(FakeMountForTests(path));
    walk.RemoveFolder(path, attributes);
    return walk.Left();
}

} // namespace FileStore
