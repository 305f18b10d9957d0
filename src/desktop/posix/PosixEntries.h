#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>
#include <sys/types.h>

// An entry of a folder as it is, links not followed, and the mount it lies
// on. The tree removal and the sweep over old pictures both judge by it, so
// both stop at the same links and mounts.

// Which mount an entry lies on. A bind mount of the same file system has the
// same device, so the mount's own number decides where the system has one.
struct Mount {
    quint64 id = 0;
    dev_t device = 0;
    bool operator==(const Mount& other) const { return id == other.id && device == other.device; }
    bool operator!=(const Mount& other) const { return !(*this == other); }
};

struct Entry {
    mode_t mode = 0;
    Mount mount;
    qint64 size = 0;
};

// The system's answer for the entry `name` of the folder `dirFd` ("" for the
// folder itself).
bool LookUp(int dirFd, const char* name, Entry& entry);
// Whether a test has made some paths count as another mount, and the mount
// it gives `path` (nothing for the real one).
bool MountsFakedForTests();
void ApplyFakeMount(const QString& path, Entry& entry);

// LookUp with the tests' mounts applied; `pathOf()` gives the entry's path,
// asked for only while a test fakes mounts.
template <typename PathOf> bool Look(int dirFd, const char* name, PathOf&& pathOf, Entry& entry) {
    if (!LookUp(dirFd, name, entry))
        return false;
    if (MountsFakedForTests())
        ApplyFakeMount(pathOf(), entry);
    return true;
}
