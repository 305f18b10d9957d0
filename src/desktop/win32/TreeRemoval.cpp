// Removal of a folder tree on Windows. A reparse point (a symbolic link, a
// junction, a volume mounted in a folder) goes as a link: it is never
// entered, so nothing it points at is touched. No file's attributes are
// changed; a read-only file stays and is reported.
#include "common/FileStore.h"

#include "desktop/win32/WinPaths.h"

#include <QDir>

namespace {

class Walk final {
public:
    explicit Walk(std::optional<quint64> top) : m_top(top) {}

    void RemoveFolder(const QString& path) {
        if (FakeMountForTests(path) != m_top) {
            m_left << path;
            return;
        }
        Empty(path);
        if (!RemoveDirectoryW(LongPath(path).c_str()))
            m_left << path;
    }

    const QStringList& Left() const { return m_left; }

private:
    void Empty(const QString& path) {
        WIN32_FIND_DATAW found;
        const std::wstring pattern = LongPath(path) + L"\\*";
        const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
        if (find == INVALID_HANDLE_VALUE) {
            m_left << path;
            return;
        }
        // Listed in full first, so that removing entries does not disturb the listing.
        QList<WIN32_FIND_DATAW> entries;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                entries.append(found);
        } while (FindNextFileW(find, &found));
        FindClose(find);
        for (const WIN32_FIND_DATAW& entry : std::as_const(entries)) {
            const QString child =
                path + QLatin1Char('/') + QString::fromWCharArray(entry.cFileName);
            const std::wstring native = LongPath(child);
            const bool folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            const bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            if (folder && !link) {
                RemoveFolder(child);
                continue;
            }
            // A link to a folder is removed as a folder, its target untouched.
            const bool gone =
                folder ? RemoveDirectoryW(native.c_str()) : DeleteFileW(native.c_str());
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
        return RemoveDirectoryW(LongPath(path).c_str()) ? QStringList() : QStringList{path};
    Walk walk(FakeMountForTests(path));
    walk.RemoveFolder(path);
    return walk.Left();
}

} // namespace FileStore
