#include "desktop/posix/PosixEntries.h"

#include "common/FileStore.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace {

std::function<std::optional<quint64>(const QString&)>& identityForTests() {
    static std::function<std::optional<quint64>(const QString&)> identity;
    return identity;
}

} // namespace

bool LookUp(int dirFd, const char* name, Entry& entry) {
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(dirFd, name, flags, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MNT_ID, &sx) != 0)
        return false;
    entry.mode = sx.stx_mode;
    entry.size = qint64(sx.stx_size);
    entry.mount.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    entry.mount.id = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    return true;
}

bool MountsFakedForTests() {
    return bool(identityForTests());
}

void ApplyFakeMount(const QString& path, Entry& entry) {
    if (const auto fake = identityForTests()(path))
        entry.mount.id = *fake;
}

namespace FileStore {

void SetMountIdentityForTests(std::function<std::optional<quint64>(const QString& path)> identity) {
    identityForTests() = std::move(identity);
}

} // namespace FileStore
