// Removal of a folder tree on POSIX systems, walked through descriptors so
// that no path grows too long and no link is followed. Removing an entry
// needs the folder's write permission, never the file's: a file's mode is
// not touched, as a hard link shares it with a file elsewhere. A folder that
// belongs to another mount (a file system or a bind mount inside) is left
// whole.
#include "common/FileStore.h"

#include "desktop/posix/PosixEntries.h"
#include "desktop/posix/PosixFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Walk final {
public:
    explicit Walk(Mount top) : m_top(top) {}

    // Removes the folder `name` of `parentFd` with everything in it.
    void RemoveFolder(int parentFd, const QByteArray& name, const QString& path,
                      const Entry& entry) {
        if (entry.mount != m_top) {
            m_left << path;
            return;
        }
        // Its entries go only with its write permission (and reading it
        // needs the others); it is ours to remove, so it may have them.
        if ((entry.mode & 0700) != 0700)
            ::fchmodat(parentFd, name.constData(), (entry.mode & 07777) | 0700,
                       AT_SYMLINK_NOFOLLOW);
        UniqueFd fd(
            ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Entry opened;
        if (!fd ||
            !Look(
                fd.get(), "", [&] { return path; }, opened) ||
            opened.mount != m_top) {
            // Gone, swapped for a link or a mount since it was looked at.
            m_left << path;
            return;
        }
        Empty(fd.get(), path);
        fd.reset();
        if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0)
            m_left << path;
    }

    const QStringList& Left() const { return m_left; }

private:
    void Empty(int dirFd, const QString& path) {
        QList<QByteArray> names;
        if (!ListNames(dirFd, names)) {
            m_left << path;
            return;
        }
        for (const QByteArray& name : std::as_const(names)) {
            const QString child = path + QLatin1Char('/') + QFile::decodeName(name);
            Entry entry;
            if (!Look(
                    dirFd, name.constData(), [&] { return child; }, entry)) {
                if (errno != ENOENT)
                    m_left << child;
                continue;
            }
            if (S_ISDIR(entry.mode))
                RemoveFolder(dirFd, name, child, entry);
            else if (::unlinkat(dirFd, name.constData(), 0) != 0 && errno != ENOENT)
                m_left << child;
        }
    }

    Mount m_top;
    QStringList m_left;
};

} // namespace

namespace FileStore {

QStringList RemoveTree(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QByteArray bytes = QFile::encodeName(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray parent =
        slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : bytes.left(slash));
    const QByteArray name = slash < 0 ? bytes : bytes.mid(slash + 1);

    UniqueFd parentFd(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    Entry top;
    if (name.isEmpty() || !parentFd ||
        !Look(
            parentFd.get(), name.constData(), [&] { return path; }, top))
        return {path};
    if (!S_ISDIR(top.mode)) {
        // A link standing for the folder goes as a link; its target stays.
        if (S_ISLNK(top.mode) && ::unlinkat(parentFd.get(), name.constData(), 0) == 0)
            return {};
        return {path};
    }
    Walk walk(top.mount);
    walk.RemoveFolder(parentFd.get(), name, path, top);
    return walk.Left();
}

} // namespace FileStore
