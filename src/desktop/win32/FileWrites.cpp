// Whole-file writes on Windows. The content goes to a hidden file of our own
// beside the target, named after our process, which then takes the target's
// place in one call: ReplaceFileW for a file the user keeps (it keeps the old
// file's attributes and security), MoveFileExW for the rest. Such files of
// processes that died are cleared later. Paths carry the "\\?\" prefix, so
// no length limit applies.
#include "common/FileStore.h"

#include "desktop/TemporaryNames.h"
#include "desktop/win32/WinPaths.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

struct Place {
    QString folder;
    QString name;
};

Place Split(const QString& path) {
    const QFileInfo info(path);
    return {info.absolutePath(), info.fileName()};
}

std::wstring In(const Place& place, const QString& name) {
    return LongPath(place.folder + QLatin1Char('/') + name);
}

QString PartName(const QString& name) {
    return ::PartName(name, qint64(GetCurrentProcessId()));
}

// Windows' file names ignore case.
std::optional<DWORD> PartOwner(const QString& entry, const QString& name) {
    const std::optional<qint64> pid = ::PartOwner(entry, name, Qt::CaseInsensitive);
    if (!pid || *pid > qint64(MAXDWORD))
        return std::nullopt;
    return DWORD(*pid);
}

bool ProcessIsGone(DWORD pid) {
    if (pid == GetCurrentProcessId())
        return false;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    // A handle to a process that has ended but is still referenced.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

void SweepParts(const Place& place, const QString& name) {
    const QStringList entries =
        QDir(place.folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const std::optional<DWORD> owner = PartOwner(entry, name);
        if (owner && ProcessIsGone(*owner))
            DeleteFileW(In(place, entry).c_str());
    }
}

// Writes all of `size` bytes at the file's current position.
bool WriteAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool ReadAll(HANDLE file, char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD read = 0;
        if (!ReadFile(file, data, chunk, &read, nullptr))
            return false;
        if (read == 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        data += read;
        size -= read;
    }
    return true;
}

bool Seek(HANDLE file, qint64 offset) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
}

bool Truncate(HANDLE file, qint64 size) {
    return Seek(file, size) && SetEndOfFile(file);
}

// Writes the content beside the target and puts it in the target's place;
// 0 or the system's error code. `keep`: a file the user keeps, replaced with
// its attributes and made durable.
DWORD WriteBeside(const Place& place, const char* data, std::size_t size, bool keep) {
    if (place.name.isEmpty())
        return ERROR_DIRECTORY;
    QString part;
    UniqueHandle file;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        part = PartName(place.name);
        file.reset(CreateFileW(In(place, part).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS)
            return GetLastError();
    }
    if (!file)
        return GetLastError();
    DWORD err = 0;
    if (!WriteAll(file.get(), data, size) || (keep && !FlushFileBuffers(file.get())))
        err = GetLastError();
    if (!file.close() && err == 0)
        err = GetLastError();
    const std::wstring partPath = In(place, part);
    const std::wstring target = In(place, place.name);
    if (err == 0) {
        // The file the user keeps keeps its visible attributes, whichever
        // call below puts the new content in place.
        const DWORD oldAttributes =
            keep ? GetFileAttributesW(target.c_str()) : INVALID_FILE_ATTRIBUTES;
        const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        SetFileAttributesW(partPath.c_str(), oldAttributes == INVALID_FILE_ATTRIBUTES
                                                 ? FILE_ATTRIBUTE_NORMAL
                                                 : (oldAttributes & kept) | FILE_ATTRIBUTE_ARCHIVE);
        // ReplaceFileW keeps the old file's attributes and security; where it
        // refuses, the old file is still there and a plain move replaces it.
        const bool done = keep && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
                          ReplaceFileW(target.c_str(), partPath.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (!done && !MoveFileExW(partPath.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            err = GetLastError();
    }
    if (err != 0)
        DeleteFileW(partPath.c_str());
    return err;
}

// Through a link, the file linked to.
QString Resolved(const QString& path) {
    UniqueHandle file(CreateFileW(LongPath(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return path;
    wchar_t buffer[32768];
    const DWORD n = GetFinalPathNameByHandleW(file.get(), buffer, 32768, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 32768)
        return path;
    QString out = QString::fromWCharArray(buffer, int(n));
    if (out.startsWith(QLatin1String("\\\\?\\UNC\\")))
        out = QStringLiteral("\\\\") + out.mid(8);
    else if (out.startsWith(QLatin1String("\\\\?\\")))
        out = out.mid(4);
    return QDir::fromNativeSeparators(out);
}

} // namespace

namespace FileStore {

Failure WriteFileAtomically(const QString& path, const void* data, std::size_t size) {
    const Place place = Split(path);
    if (GetFileAttributesW(LongPath(place.folder).c_str()) == INVALID_FILE_ATTRIBUTES)
        return ErrorText();
    // Once per folder and run: the pictures of one day go to one folder.
    static QString swept;
    if (place.folder != swept) {
        SweepParts(place, QString());
        swept = place.folder;
    }
    if (const DWORD err = WriteBeside(place, static_cast<const char*>(data), size, false))
        return ErrorText(err);
    return std::nullopt;
}

Failure SaveFile(const QString& path, const QByteArray& bytes) {
    const QString target = Resolved(path);
    const Place place = Split(target);
    const bool exists = GetFileAttributesW(LongPath(target).c_str()) != INVALID_FILE_ATTRIBUTES;
    const DWORD err = WriteBeside(place, bytes.constData(), std::size_t(bytes.size()), true);
    if (err == 0)
        return std::nullopt;
    // A folder we may not create files in leaves no choice but to write the
    // file itself.
    if (exists && err == ERROR_ACCESS_DENIED)
        return RewriteInPlace(target, bytes);
    return ErrorText(err);
}

Failure RewriteInPlace(const QString& path, const QByteArray& bytes) {
    UniqueHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return ErrorText();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        return ErrorText();
    const qint64 oldSize = size.QuadPart;
    const qint64 newSize = bytes.size();
    // The old content, to put back should a write fail after all.
    QByteArray old(qsizetype(oldSize), '\0');
    if (!ReadAll(file.get(), old.data(), std::size_t(old.size())))
        return ErrorText();

    // The room first: a full disk refuses here, before a byte is changed.
    if (newSize > oldSize && !Truncate(file.get(), newSize)) {
        const DWORD err = GetLastError();
        Truncate(file.get(), oldSize);
        return ErrorText(err);
    }
    const auto restore = [&file, &old, oldSize](DWORD err) -> Failure {
        if (Seek(file.get(), 0) && WriteAll(file.get(), old.constData(), std::size_t(old.size())))
            Truncate(file.get(), oldSize);
        return ErrorText(err);
    };
    if (!Seek(file.get(), 0) || !WriteAll(file.get(), bytes.constData(), std::size_t(bytes.size())))
        return restore(GetLastError());
    if (newSize < oldSize && !Truncate(file.get(), newSize))
        return restore(GetLastError());
    if (!FlushFileBuffers(file.get()))
        return ErrorText();
    return std::nullopt;
}

// Windows offers no file without a name: the named way is the only one.
void UseNamedTemporariesForTests(bool) {}

void RemoveStaleTemporaries(const QString& path) {
    const Place place = Split(Resolved(path));
    SweepParts(place, place.name);
}

} // namespace FileStore
