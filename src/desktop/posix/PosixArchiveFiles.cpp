// The picture archive on POSIX systems, walked through descriptors: the
// root is opened once, each day folder relative to it and each file relative
// to its folder, never following a link, so a name swapped for a link
// between the listing and the removal still leads nowhere else.
#include "common/ArchiveFiles.h"

#include "desktop/posix/PosixEntries.h"
#include "desktop/posix/PosixFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

class PosixArchiveFiles final : public ArchiveFiles {
public:
    bool OpenRoot(const QString& root) override {
        m_folder.reset();
        m_root.reset(
            ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        m_rootPath = root;
        while (m_rootPath.size() > 1 && m_rootPath.endsWith(QLatin1Char('/')))
            m_rootPath.chop(1);
        Entry top;
        if (!m_root || !Look(
                           m_root.get(), "", [&] { return m_rootPath; }, top)) {
            m_root.reset();
            return false;
        }
        m_mount = top.mount;
        return true;
    }

    QStringList Folders(const NameFilter& wanted) override {
        QStringList folders;
        QList<QByteArray> names;
        if (!m_root || !ListNames(m_root.get(), names))
            return folders;
        for (const QByteArray& bytes : std::as_const(names)) {
            const QString name = QFile::decodeName(bytes);
            if (!wanted(name))
                continue;
            Entry entry;
            if (Look(
                    m_root.get(), bytes.constData(), [&] { return Path(name); }, entry) &&
                S_ISDIR(entry.mode) && entry.mount == m_mount)
                folders << name;
        }
        return folders;
    }

    bool OpenFolder(const QString& name) override {
        m_folder.reset();
        m_folderName = name;
        if (!m_root)
            return false;
        m_folder.reset(::openat(m_root.get(), QFile::encodeName(name).constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Entry opened;
        // Looked at again once open: it may have become a mount since it was listed.
        if (!m_folder ||
            !Look(
                m_folder.get(), "", [&] { return Path(name); }, opened) ||
            opened.mount != m_mount) {
            m_folder.reset();
            return false;
        }
        return true;
    }

    std::optional<std::vector<File>> Files(const NameFilter& wanted) override {
        QList<QByteArray> names;
        if (!m_folder || !ListNames(m_folder.get(), names))
            return std::nullopt;
        std::vector<File> files;
        for (const QByteArray& bytes : std::as_const(names)) {
            const QString name = QFile::decodeName(bytes);
            if (!wanted(name))
                continue;
            Entry entry;
            if (LookFile(bytes, name, entry))
                files.push_back({name, entry.size});
        }
        return files;
    }

    FileStore::Failure RemoveFile(const QString& name) override {
        const QByteArray bytes = QFile::encodeName(name);
        Entry entry;
        if (!m_folder)
            return QStringLiteral("folder not open");
        if (!LookFile(bytes, name, entry))
            return QStringLiteral("not a picture file of this folder");
        if (::unlinkat(m_folder.get(), bytes.constData(), 0) != 0 && errno != ENOENT)
            return ErrorText(errno);
        return std::nullopt;
    }

    bool RemoveFolderIfEmpty() override {
        if (!m_folder)
            return false;
        m_folder.reset();
        // A name swapped for a link or a mount point since is refused by the
        // system itself (ENOTDIR, EBUSY).
        return ::unlinkat(m_root.get(), QFile::encodeName(m_folderName).constData(),
                          AT_REMOVEDIR) == 0;
    }

private:
    QString Path(const QString& name) const { return m_rootPath + QLatin1Char('/') + name; }

    bool LookFile(const QByteArray& bytes, const QString& name, Entry& entry) const {
        return Look(
                   m_folder.get(), bytes.constData(),
                   [&] { return Path(m_folderName) + QLatin1Char('/') + name; }, entry) &&
               S_ISREG(entry.mode) && entry.mount == m_mount;
    }

    UniqueFd m_root;
    UniqueFd m_folder;
    QString m_rootPath;
    QString m_folderName;
    Mount m_mount;
};

} // namespace

std::unique_ptr<ArchiveFiles> ArchiveFiles::Create() {
    return std::make_unique<PosixArchiveFiles>();
}

std::optional<quint64> FreeDiskBytes(const QString& path) {
    QString probe = QFileInfo(path).absoluteFilePath();
    for (;;) {
        struct statvfs vfs {};
        if (::statvfs(QFile::encodeName(probe).constData(), &vfs) == 0)
            return quint64(vfs.f_bavail) * quint64(vfs.f_frsize);
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            if (probe == QLatin1String("/"))
                return std::nullopt;
            probe = QStringLiteral("/");
        } else {
            probe.truncate(slash);
        }
    }
}
