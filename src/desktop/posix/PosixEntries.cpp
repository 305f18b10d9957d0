#include "desktop/posix/PosixEntries.h"

#include "common/FileStore.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace {

using Identity = std::function<std::optional<quint64>(const QString&)>;

// A test sets it on its own thread while sweeps may walk on others.
struct FakeIdentity {
    std::mutex lock;
    std::shared_ptr<const Identity> identity;
    std::atomic<bool> set{false};
};

FakeIdentity& fakeIdentity() {
    static FakeIdentity fake;
    return fake;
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
    return fakeIdentity().set.load(std::memory_order_acquire);
}

void ApplyFakeMount(const QString& path, Entry& entry) {
    std::shared_ptr<const Identity> identity;
    {
        const std::lock_guard<std::mutex> hold(fakeIdentity().lock);
        identity = fakeIdentity().identity;
    }
    if (!identity)
        return;
    if (const auto fake = (*identity)(path))
        entry.mount.id = *fake;
}

namespace FileStore {

void SetMountIdentityForTests(std::function<std::optional<quint64>(const QString& path)> identity) {
    auto shared = identity ? std::make_shared<const Identity>(std::move(identity)) : nullptr;
    FakeIdentity& fake = fakeIdentity();
    const std::lock_guard<std::mutex> hold(fake.lock);
    fake.identity = std::move(shared);
    fake.set.store(bool(fake.identity), std::memory_order_release);
}

} // namespace FileStore
