// Whole-file writes on POSIX systems. A new file is written without a name
// (O_TMPFILE) and linked into place once complete, so a kill leaves nothing;
// where the file system cannot do that, it is written under a name of our
// own that carries our process id, and such names of dead processes are
// cleared later. All calls are relative to the folder, so the length of the
// folder's path never limits the names we make in it.
#include "common/FileStore.h"

#include "desktop/TemporaryNames.h"
#include "desktop/posix/PosixFiles.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Our own errno-like value: the file system has no O_TMPFILE (or no way to
// link such a file), the named way must be taken.
constexpr int kNoUnnamedFiles = -1;

struct Place {
    QByteArray folder;
    QByteArray name;
};

Place Split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

// Runs `step(done)` until `size` bytes have gone through: a short transfer
// is continued, an interrupted one retried.
template <typename Step> bool Whole(std::size_t size, Step step) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    return Whole(size, [&](std::size_t done) { return ::write(fd, data + done, size - done); });
}

// From the start of the file.
bool WriteAllAt(int fd, const char* data, std::size_t size) {
    return Whole(size, [&](std::size_t done) {
        return ::pwrite(fd, data + done, size - done, off_t(done));
    });
}

bool ReadAllAt(int fd, char* data, std::size_t size) {
    return Whole(
        size, [&](std::size_t done) { return ::pread(fd, data + done, size - done, off_t(done)); });
}

// Names as bytes: each byte stands in as one Latin-1 character, so a name
// that is no valid text in any encoding still comes back byte for byte.
QByteArray PartName(const QByteArray& name) {
    return ::PartName(QString::fromLatin1(name), qint64(::getpid())).toLatin1();
}

std::optional<pid_t> PartOwner(const QByteArray& entry, const QByteArray& name) {
    const std::optional<qint64> pid =
        ::PartOwner(QString::fromLatin1(entry), QString::fromLatin1(name), Qt::CaseSensitive);
    if (!pid || *pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return pid_t(*pid);
}

bool ProcessIsGone(pid_t pid) {
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// "<name>.XXXXXX", six ASCII letters: the temporary files of the Qt writer
// that earlier versions used.
bool IsOldTemporary(const QByteArray& entry, const QByteArray& name) {
    if (entry.size() != name.size() + 7 || !entry.startsWith(name + '.'))
        return false;
    for (qsizetype i = name.size() + 1; i < entry.size(); ++i) {
        const char c = entry.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

void RemoveIfFile(int dirFd, const QByteArray& entry) {
    struct stat st {};
    if (::fstatat(dirFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(dirFd, entry.constData(), 0);
}

// Removes our unfinished files of dead processes (of `name`, or of any file
// when it is empty) and, for a named file, the old writer's temporaries.
void SweepParts(int dirFd, const QByteArray& name) {
    QList<QByteArray> entries;
    if (!ListNames(dirFd, entries))
        return;
    for (const QByteArray& entry : std::as_const(entries)) {
        const std::optional<pid_t> owner = PartOwner(entry, name);
        if ((owner && ProcessIsGone(*owner)) || (!name.isEmpty() && IsOldTemporary(entry, name)))
            RemoveIfFile(dirFd, entry);
    }
}

// What a replaced file keeps, and whether it must be on disk at the end.
struct Keep {
    const struct stat* old = nullptr;
    bool durable = false;
};

// Fills `fd` with the content and gives it what it keeps; 0 or an errno.
int Fill(int fd, const char* data, std::size_t size, const Keep& keep) {
    if (!WriteAll(fd, data, size))
        return errno;
    if (keep.old) {
        // The owner first: a change of owner clears set-id bits.
        // Only root may give a file away; otherwise the file becomes ours.
        static_cast<void>(::fchown(fd, keep.old->st_uid, keep.old->st_gid) == 0);
        if (::fchmod(fd, keep.old->st_mode & 07777) != 0)
            return errno;
    }
    if (keep.durable && ::fsync(fd) != 0)
        return errno;
    return 0;
}

// Gives the finished unnamed file `fd` the name `name`; 0 or an errno.
int LinkUnnamed(int fd, int dirFd, const QByteArray& name) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, dirFd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // Without /proc; this way needs a privilege most users lack.
    if (::linkat(fd, "", dirFd, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno == EEXIST ? EEXIST : kNoUnnamedFiles;
}

bool& namedForTests() {
    static bool named = false;
    return named;
}

int WriteUnnamed(int dirFd, const QByteArray& name, const char* data, std::size_t size,
                 const Keep& keep) {
    if (namedForTests())
        return kNoUnnamedFiles;
    UniqueFd fd(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd)
        return (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) ? kNoUnnamedFiles
                                                                           : errno;
    if (const int err = Fill(fd.get(), data, size, keep))
        return err;
    // Straight into place when the name is free; else under a name of our
    // own first, then over the old file in one rename, which keeps the old
    // file whole until the new one replaces it.
    int err = LinkUnnamed(fd.get(), dirFd, name);
    if (err != EEXIST)
        return err;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray part = PartName(name);
        err = LinkUnnamed(fd.get(), dirFd, part);
        if (err == EEXIST)
            continue;
        if (err != 0)
            return err;
        if (::renameat(dirFd, part.constData(), dirFd, name.constData()) != 0) {
            err = errno;
            ::unlinkat(dirFd, part.constData(), 0);
            return err;
        }
        return 0;
    }
    return EEXIST;
}

int WriteNamed(int dirFd, const QByteArray& name, const char* data, std::size_t size,
               const Keep& keep) {
    QByteArray part;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        part = PartName(name);
        fd.reset(::openat(dirFd, part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST)
            break;
    }
    if (!fd)
        return errno;
    int err = Fill(fd.get(), data, size, keep);
    if (err == 0 && !fd.close())
        err = errno;
    if (err == 0 && ::renameat(dirFd, part.constData(), dirFd, name.constData()) != 0)
        err = errno;
    if (err != 0)
        ::unlinkat(dirFd, part.constData(), 0);
    return err;
}

int WriteBeside(int dirFd, const QByteArray& name, const char* data, std::size_t size,
                const Keep& keep) {
    if (name.isEmpty())
        return EISDIR;
    const int err = WriteUnnamed(dirFd, name, data, size, keep);
    return err == kNoUnnamedFiles ? WriteNamed(dirFd, name, data, size, keep) : err;
}

// Through a link, the file linked to.
QByteArray Resolved(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    char* real = ::realpath(bytes.constData(), nullptr);
    if (!real)
        return bytes;
    const QByteArray out(real);
    std::free(real);
    return out;
}

} // namespace

namespace FileStore {

Failure WriteFileAtomically(const QString& path, const void* data, std::size_t size) {
    const Place place = Split(QFile::encodeName(path));
    UniqueFd dir(::open(place.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return ErrorText(errno);
    // Once per folder and run: the pictures of one day go to one folder.
    static QByteArray swept;
    if (place.folder != swept) {
        SweepParts(dir.get(), QByteArray());
        swept = place.folder;
    }
    if (const int err =
            WriteBeside(dir.get(), place.name, static_cast<const char*>(data), size, {}))
        return ErrorText(err);
    return std::nullopt;
}

Failure SaveFile(const QString& path, const QByteArray& bytes) {
    const QByteArray target = Resolved(path);
    const Place place = Split(target);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    UniqueFd dir(::open(place.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return ErrorText(errno);
    const Keep keep{exists ? &old : nullptr, true};
    const int err =
        WriteBeside(dir.get(), place.name, bytes.constData(), std::size_t(bytes.size()), keep);
    if (err == 0)
        return std::nullopt;
    // A folder we may not create files in leaves no choice but to write the
    // file itself.
    if (exists && (err == EACCES || err == EPERM))
        return RewriteInPlace(QFile::decodeName(target), bytes);
    return ErrorText(err);
}

Failure RewriteInPlace(const QString& path, const QByteArray& bytes) {
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
    if (!fd)
        return ErrorText(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return ErrorText(errno);
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(bytes.size());
    // The old content, to put back should a write fail after all.
    QByteArray old(qsizetype(oldSize), '\0');
    if (!ReadAllAt(fd.get(), old.data(), std::size_t(old.size())))
        return ErrorText(errno);

    // The room first: a full disk refuses here, before a byte is changed.
    if (newSize > oldSize) {
        if (const int err = ::posix_fallocate(fd.get(), 0, newSize)) {
            // Some systems emulate the call by writing; take back what it added.
            static_cast<void>(::ftruncate(fd.get(), oldSize) == 0);
            return ErrorText(err);
        }
    }
    // Should a write fail even so (a copy-on-write file system may need new
    // room for old blocks), the old content goes back; the first error is
    // what is reported.
    const auto restore = [&fd, &old, oldSize](int err) -> Failure {
        if (WriteAllAt(fd.get(), old.constData(), std::size_t(old.size())))
            static_cast<void>(::ftruncate(fd.get(), oldSize) == 0);
        return ErrorText(err);
    };
    if (!WriteAllAt(fd.get(), bytes.constData(), std::size_t(bytes.size())))
        return restore(errno);
    if (newSize < oldSize && ::ftruncate(fd.get(), newSize) != 0)
        return restore(errno);
    if (::fsync(fd.get()) != 0)
        return ErrorText(errno);
    return std::nullopt;
}

void UseNamedTemporariesForTests(bool named) {
    namedForTests() = named;
}

void RemoveStaleTemporaries(const QString& path) {
    const Place place = Split(Resolved(path));
    UniqueFd dir(::open(place.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        SweepParts(dir.get(), place.name);
}

} // namespace FileStore
