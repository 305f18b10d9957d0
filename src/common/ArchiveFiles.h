#pragma once

#include "common/FileStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The picture archive as the sweep over old pictures sees it: the folders
// directly under a root, and the files directly in those. It never goes
// through a link (a link is neither a folder nor a file here) and never onto
// another mount (a file system or a bind mount inside the root), by the same
// rules as FileStore::RemoveTree. The platform layer implements it for its
// system; tests may put a fake in its place.
class ArchiveFiles {
public:
    struct File {
        QString name;
        qint64 size = 0;
    };
    using NameFilter = std::function<bool(const QString& name)>;

    virtual ~ArchiveFiles() = default;

    // Opens the root for the calls below. A link naming the root itself is
    // followed: that is the folder the user chose. False when `root` names
    // no folder.
    virtual bool OpenRoot(const QString& root) = 0;
    // The names of the root's entries that `wanted` accepts and that are real
    // folders on the root's own mount. `wanted` sees every name first, so
    // nothing else is looked at.
    virtual QStringList Folders(const NameFilter& wanted) = 0;
    // Opens the root's folder `name` for the calls below (closing the one
    // open before). False when it is no longer a real folder of the root's
    // mount.
    virtual bool OpenFolder(const QString& name) = 0;
    // The regular files of the open folder whose names `wanted` accepts,
    // with their sizes; links and entries of another mount are left out.
    // Nothing when the folder cannot be read.
    virtual std::optional<std::vector<File>> Files(const NameFilter& wanted) = 0;
    // Removes the file `name` of the open folder if it is still a regular
    // file of the root's mount; otherwise, or when the system refuses, the
    // reason.
    virtual FileStore::Failure RemoveFile(const QString& name) = 0;
    // Removes the open folder if it is empty, and closes it. False when it
    // stays (something else is in it, or the system refused).
    virtual bool RemoveFolderIfEmpty() = 0;

    // The system's own.
    static std::unique_ptr<ArchiveFiles> Create();
};

// Bytes that an unprivileged user may still write on the file system
// holding `path` (or its nearest existing parent); nothing when unknown.
// One system call: cheap enough before every shot.
std::optional<quint64> FreeDiskBytes(const QString& path);
