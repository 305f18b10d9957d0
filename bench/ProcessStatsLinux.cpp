#include "ProcessStats.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

// ---- large allocations, counted ----
// The executable's malloc stands in for the C library's everywhere in the
// process, so every buffer of a picture's size shows up here.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void* __libc_calloc(size_t n, size_t size);

namespace {
constexpr size_t kLarge = 256 * 1024;
std::atomic<long> g_largeAllocations{0};
} // namespace

extern "C" void* malloc(size_t size) {
    if (size >= kLarge)
        g_largeAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* realloc(void* p, size_t size) {
    if (size >= kLarge)
        g_largeAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (n * size >= kLarge)
        g_largeAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

long LargeAllocations() {
    return g_largeAllocations.load();
}

long PageFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

namespace {

// A field of /proc/self/status in kB.
long StatusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

Memory MemoryNow() {
    return {StatusKb("VmRSS:"), StatusKb("RssAnon:"), StatusKb("RssFile:"), StatusKb("RssShmem:")};
}

bool PrintLargestMappings(int count) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return false;
    QHash<QByteArray, long> byName;
    QByteArray name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (!f.isEmpty() && f.at(0).contains('-') && !f.at(0).endsWith(':'))
            name = f.size() >= 6 ? f.at(5) : QByteArray("[anonymous]");
        else if (f.size() >= 2 && f.at(0) == "Rss:")
            byName[name] += f.at(1).toLong();
    }
    QList<QPair<long, QByteArray>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a > b; });
    for (int i = 0; i < count && i < sorted.size(); ++i)
        std::printf("    %7ld KiB  %s\n", sorted.at(i).first, sorted.at(i).second.constData());
    return true;
}

// The X server of $DISPLAY: the pid in its lock file, else the process
// holding its listening socket.
pid_t DisplayServerPid() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':')
        return 0;
    const int number = std::atoi(display + 1);
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (lock.open(QIODevice::ReadOnly))
        return pid_t(lock.readAll().trimmed().toLong());

    QFile unix(QStringLiteral("/proc/net/unix"));
    if (!unix.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    QSet<QByteArray> inodes;
    for (const QByteArray& line : unix.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Flags 00010000 mark a listening socket.
        if (f.size() >= 8 && f.at(3) == "00010000" && (f.at(7) == path || f.at(7) == "@" + path))
            inodes.insert("socket:[" + f.at(6) + "]");
    }
    if (inodes.isEmpty())
        return 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        bool numeric = false;
        const long value = pid.toLong(&numeric);
        if (!numeric)
            continue;
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fdDir).entryList(QDir::Files | QDir::System)) {
            if (inodes.contains(QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd)
                                    .section(QLatin1Char('/'), -1)
                                    .toUtf8()))
                return pid_t(value);
        }
    }
    return 0;
}
