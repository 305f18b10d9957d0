#pragma once

#include <QString>
#include <QStringList>

// Removes a folder with everything in it, children before their parent.
// Read-only and hidden entries go like any other. An entry that cannot be
// removed is skipped and the walk goes on; what stayed is reported back.
// Symbolic links are never followed: a link goes as a link, and whatever it
// points at outside the folder is left alone. No file's permissions are
// changed, and a file system mounted inside the folder is not entered.
class DeleteTree final {
public:
    // Deletes `folder` (a trailing separator is allowed). Returns the paths
    // that could not be removed; empty when the folder is gone. Throws
    // EFileError, touching nothing, when `folder` names no existing folder.
    QStringList Run(const QString& folder) const;
};
