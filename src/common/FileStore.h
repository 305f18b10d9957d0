#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

// Whole-file writes and the removal of a folder tree. The platform layer
// implements these for its system (the build picks it); the rest of the
// program sees only what each one promises.
namespace FileStore {

// Empty when the operation succeeded, otherwise the system's reason.
using Failure = std::optional<QString>;

// Replaces the file at `path` (it need not exist) with `size` bytes in one
// step: a reader, a full disk or a kill at any moment leaves the old file or
// the whole new one, and nothing of the attempt stays behind. Names of
// unfinished files left by programs that died are cleared from the folder
// the first time it is written to.
Failure WriteFileAtomically(const QString& path, const void* data, std::size_t size);

// As WriteFileAtomically, for a file the user keeps: through a link it
// replaces the file linked to, it keeps the file's permissions and owner,
// and it is on disk when this returns. Where the folder takes no new files
// but the file itself may be written, the file is rewritten in place.
Failure SaveFile(const QString& path, const QByteArray& bytes);

// Rewrites the existing file at `path` with `bytes` in place. The room for
// the new content is taken first; when it cannot be had, the file is left
// as it was, byte for byte.
Failure RewriteInPlace(const QString& path, const QByteArray& bytes);

// Removes the unfinished files that SaveFile (and earlier versions of it)
// left beside `path` when the program was killed while writing.
void RemoveStaleTemporaries(const QString& path);

// Removes `folder` with everything in it, children before their parent, the
// same on every system:
// - read-only, hidden and system files go like any other;
// - no file is left with its permissions or attributes changed: a file that
//   stays keeps them, and so does every other link to a file that went
//   (a folder inside may have its own widened so that it can be emptied);
// - links go as links; what they point at is not touched;
// - nothing on another file system (a folder mounted inside) is entered;
// - an entry that cannot go is skipped and the walk goes on.
// Returns the paths that stayed; empty when the folder is gone.
QStringList RemoveTree(const QString& folder);

// Tests make a folder count as another file system's: the function returns
// a mount identity for a path, or nothing for the real one. An empty
// function restores the real check.
void SetMountIdentityForTests(std::function<std::optional<quint64>(const QString& path)> identity);

// Tests take the way used where the file system cannot write a file without
// a name (true), or the normal one again (false).
void UseNamedTemporariesForTests(bool named);

} // namespace FileStore
