#pragma once

#include <QString>
#include <QStringList>

// Removes a folder the user named with everything in it, by the contract of
// FileStore::RemoveTree: read-only and hidden pictures go like any other,
// links go as links, a file system mounted inside is not entered, and what
// cannot go is skipped and reported back.
class DeleteTree final {
public:
    // Deletes `folder` (a trailing separator is allowed). Returns the paths
    // that could not be removed; empty when the folder is gone. Throws
    // EFileError, touching nothing, when `folder` names no existing folder.
    QStringList Run(const QString& folder) const;
};
