// The picture archive on Windows. A reparse point (a symbolic link, a
// junction, a volume mounted in a folder) is neither a folder nor a file
// here: it is never entered and never removed. A read-only picture stays
// and is reported, as its attributes are not changed.
#include "common/ArchiveFiles.h"

#include "desktop/win32/WinPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr DWORD kFolderOrLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

// Calls `each` with every entry of `folder`. False when unreadable.
template <typename Each> bool ForEntries(const QString& folder, Each each) {
    const std::optional<QList<WIN32_FIND_DATAW>> entries = FolderEntries(folder);
    if (!entries)
        return false;
    for (const WIN32_FIND_DATAW& entry : *entries)
        each(QString::fromWCharArray(entry.cFileName), entry);
    return true;
}

class WinArchiveFiles final : public ArchiveFiles {
public:
    bool OpenRoot(const QString& root) override {
        m_folderOpen = false;
        m_root = QDir::fromNativeSeparators(root);
        while (m_root.size() > 1 && m_root.endsWith(QLatin1Char('/')))
            m_root.chop(1);
        // The root itself may be a link: it is the folder the user chose.
        const DWORD attributes = GetFileAttributesW(LongPath(m_root).c_str());
        m_rootOpen = !m_root.isEmpty() && attributes != INVALID_FILE_ATTRIBUTES &&
                     (attributes & FILE_ATTRIBUTE_DIRECTORY);
        m_mount = FakeMountForTests(m_root);
        return m_rootOpen;
    }

    QStringList Folders(const NameFilter& wanted) override {
        QStringList folders;
        if (!m_rootOpen)
            return folders;
        ForEntries(m_root, [&](const QString& name, const WIN32_FIND_DATAW& entry) {
            if (wanted(name) &&
                (entry.dwFileAttributes & kFolderOrLink) == FILE_ATTRIBUTE_DIRECTORY &&
                FakeMountForTests(Path(name)) == m_mount)
                folders << name;
        });
        return folders;
    }

    bool OpenFolder(const QString& name) override {
        m_folder = Path(name);
        const DWORD attributes = GetFileAttributesW(LongPath(m_folder).c_str());
        m_folderOpen = m_rootOpen && attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & kFolderOrLink) == FILE_ATTRIBUTE_DIRECTORY &&
                       FakeMountForTests(m_folder) == m_mount;
        return m_folderOpen;
    }

    std::optional<std::vector<File>> Files(const NameFilter& wanted) override {
        if (!m_folderOpen)
            return std::nullopt;
        std::vector<File> files;
        const bool read =
            ForEntries(m_folder, [&](const QString& name, const WIN32_FIND_DATAW& entry) {
                if (wanted(name) && !(entry.dwFileAttributes & kFolderOrLink) &&
                    FakeMountForTests(m_folder + QLatin1Char('/') + name) == m_mount)
                    files.push_back(
                        {name, qint64((quint64(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow)});
            });
        if (!read)
            return std::nullopt;
        return files;
    }

    FileStore::Failure RemoveFile(const QString& name) override {
        const QString path = m_folder + QLatin1Char('/') + name;
        const std::wstring native = LongPath(path);
        const DWORD attributes = GetFileAttributesW(native.c_str());
        if (!m_folderOpen || attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & kFolderOrLink) || FakeMountForTests(path) != m_mount)
            return QStringLiteral("not a picture file of this folder");
        if (!DeleteFileW(native.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            return ErrorText();
        return std::nullopt;
    }

    bool RemoveFolderIfEmpty() override {
        if (!m_folderOpen)
            return false;
        m_folderOpen = false;
        const std::wstring native = LongPath(m_folder);
        // RemoveDirectoryW would remove a link put in its place: look again.
        const DWORD attributes = GetFileAttributesW(native.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & kFolderOrLink) == FILE_ATTRIBUTE_DIRECTORY &&
               RemoveDirectoryW(native.c_str());
    }

private:
    QString Path(const QString& name) const { return m_root + QLatin1Char('/') + name; }

    QString m_root;
    QString m_folder;
    bool m_rootOpen = false;
    bool m_folderOpen = false;
    std::optional<quint64> m_mount;
};

} // namespace

std::unique_ptr<ArchiveFiles> ArchiveFiles::Create() {
    return std::make_unique<WinArchiveFiles>();
}

std::optional<quint64> FreeDiskBytes(const QString& path) {
    QString probe = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        ULARGE_INTEGER available{};
        const std::wstring native =
            QDir::toNativeSeparators(probe + QLatin1Char('/')).toStdWString();
        if (GetDiskFreeSpaceExW(native.c_str(), &available, nullptr, nullptr))
            return quint64(available.QuadPart);
        const DWORD error = GetLastError();
        const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
        if ((error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND &&
             error != ERROR_DIRECTORY) ||
            slash <= 0)
            return std::nullopt;
        const QString before = probe;
        probe.truncate(slash);
        if (probe.endsWith(QLatin1Char(':')))
            probe += QLatin1Char('/');
        if (probe == before) // a drive's root that cannot be read
            return std::nullopt;
    }
}
