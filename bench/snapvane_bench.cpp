// The shot's benchmark. Runs the program's own shot path on the current X
// display and prints the median time of each stage and of the whole shot,
// the CPU a shot costs (this process and the X server), the resident memory
// after a trim, and whether large buffers are allocated per shot.
//
//   snapvane_bench [--shots N] [--soak N] [--quality Q] [--mark-font NAME]
//                  [--mappings] [--external-picture]
//       the benchmark; unless told the picture is already up, a child process
//       shows a photo- and desktop-like picture full-screen first; --mappings
//       lists what the resident memory is made of
//   snapvane_bench --picture
//       shows that picture, prints READY, and stays until ended
//   snapvane_bench --measure [--repeat N] -- command args...
//       runs a command N times, prints its median wall time, its CPU and the
//       X server's CPU per run (for bench/compare.sh)
//   snapvane_bench --jpeg-info FILE
//       size, components, baseline or not, and the quality a JPEG implies
//
// Only by hand: scripts/with-display --size 3840x2160 build/bench/snapvane_bench
#include "app/Application.h"
#include "app/ufrmMain.h"
#include "capture/ShotFiles.h"
#include "common/AppError.h"
#include "desktop/Platform.h"
#include "settings/IniHelper.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

struct TfrmMainTestAccess {
    static void CaptureScreen(TfrmMain& w) { w.CaptureScreen(); }
    static void SetShotTime(TfrmMain& w, const QDateTime& t) { w.FShotTime = t; }
    static void Watermark(TfrmMain& w) {
        w.UpdateMarkLayout();
        w.FShotBitmap->TextOut(w.FMarkX, w.FMarkY, w.FMarkText);
    }
    static QImage& Shot(TfrmMain& w) { return w.FShotBitmap->image; }
    static JpegEncoder& Jpeg(TfrmMain& w) { return *w.FJpeg; }
    static QString SavePath(TfrmMain& w) { return w.FSavePath; }
};

namespace {

// ---- CPU and memory ----

long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The X server of $DISPLAY on this machine: the pid in its lock file, else
// the process holding its listening socket.
pid_t XServerPid() {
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

struct Memory {
    long rss = 0;
    long anon = 0;
    long file = 0;
    long shmem = 0;
};

// The mappings holding most resident memory, largest first.
void PrintLargestMappings(int count) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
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
}

Memory MemoryNow() {
    return {StatusKb("VmRSS:"), StatusKb("RssAnon:"), StatusKb("RssFile:"), StatusKb("RssShmem:")};
}

// The program's own trim: the tenth tick of its trim timer.
Memory MemoryAfterTrim(TfrmMain& w) {
    for (int i = 0; i < 10; ++i)
        w.tmrClearMemoryTimer();
    return MemoryNow();
}

// A window above everything, without a frame, showing the picture.
class PictureWindow final : public QWidget {
public:
    explicit PictureWindow(QImage picture)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint),
          m_picture(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(0, 0, m_picture);
        painted = true;
    }

private:
    QImage m_picture;
};

int ShowPicture() {
    QScreen* screen = QGuiApplication::primaryScreen();
    PictureWindow window(DesktopPicture(screen->geometry().size()));
    window.setGeometry(screen->geometry());
    window.show();
    const Clock::time_point start = Clock::now();
    while (!window.painted && MsSince(start) < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Let the painted pixels reach the server before anyone reads the screen.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    std::printf("READY\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// ---- the stages of the real shot, timed ----

class TimedGrabber final : public ScreenGrabber {
public:
    explicit TimedGrabber(std::unique_ptr<ScreenGrabber> inner) : m_inner(std::move(inner)) {}
    // The queries the shot makes itself (for the watermark's anchor); the
    // grab's own query is part of the grab.
    QRect PrimaryRect() override {
        const Clock::time_point start = Clock::now();
        const QRect r = m_inner->PrimaryRect();
        rectMs += MsSince(start);
        return r;
    }
    bool CanIncludePointer() const override { return m_inner->CanIncludePointer(); }
    // The X11 grab finishes before it returns, the pointer drawn in.
    void Grab(QImage& target, bool includePointer, Done done) override {
        const Clock::time_point start = Clock::now();
        m_inner->Grab(target, includePointer, [this, start, done](const Result& result) {
            grabMs = MsSince(start);
            done(result);
        });
    }
    void ReleaseMemory(QImage& target) override { m_inner->ReleaseMemory(target); }
    double grabMs = 0;
    double rectMs = 0;

private:
    std::unique_ptr<ScreenGrabber> m_inner;
};

struct Options {
    int shots = 30;
    int soak = 0;
    int quality = 90;
    bool externalPicture = false;
    bool mappings = false;
    QString markFont; // empty: the program's default
};

void WriteConfig(const QString& path, const QString& root, int quality, const QString& font) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("cannot write ") + path);
    const QStringList lines = {
        QStringLiteral("[Main]"),
        QStringLiteral("RootSavePath=") + root,
        QStringLiteral("AutoCapture=False"),
        QStringLiteral("SysAutorun=False"),
        QStringLiteral("IncludeCur=True"),
        QStringLiteral("PicType=0"),
        QStringLiteral("PicQuality=%1").arg(quality),
        QStringLiteral("MarkPreText=Snapvane"),
        QStringLiteral("MarkDate=1"),
        QStringLiteral("MarkTime=1"),
        QStringLiteral("MarkPosition=6"),
        QStringLiteral("MarkHorPix=-10"),
        QStringLiteral("MarkVerPix=-10"),
    };
    const QString fontLine = font.isEmpty() ? QString() : QStringLiteral("MarkName=") + font;
    f.write((lines + QStringList{fontLine}).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

int RunBenchmark(const Options& opt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "snapvane_bench needs an X display (platform is %s)\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        throw AppError(QStringLiteral("no temporary folder"));
    // An autostart entry is never wanted from a benchmark.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    const QString root = dir.filePath(QStringLiteral("shots"));
    WriteConfig(dir.filePath(QStringLiteral("Config.ini")), root, opt.quality, opt.markFont);
    SetConfigFilePathForTests(dir.filePath(QStringLiteral("Config.ini")));

    QProcess picture;
    if (!opt.externalPicture) {
        picture.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--picture")});
        if (!picture.waitForStarted(5000))
            throw AppError(QStringLiteral("the picture window did not start"));
        while (!picture.readAllStandardOutput().contains("READY")) {
            if (!picture.waitForReadyRead(30000))
                throw AppError(QStringLiteral("the picture window did not come up"));
        }
    }

    Platform platform = CreatePlatform();
    auto* grabber = new TimedGrabber(std::move(platform.grabber));
    platform.grabber.reset(grabber);
    TfrmMain w(std::move(platform));
    w.showMinimized();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    const QSize size = grabber->PrimaryRect().size();
    const QDateTime base = QDateTime::currentDateTime();
    int serial = 0;
    auto shoot = [&](bool distinct) {
        TfrmMainTestAccess::SetShotTime(w, distinct ? base.addSecs(serial++) : base);
        grabber->rectMs = 0;
        TfrmMainTestAccess::CaptureScreen(w);
    };

    const Memory beforeShots = MemoryAfterTrim(w);
    // Warm-up: the shared segment, the encoder's buffers, the font caches.
    for (int i = 0; i < 3; ++i)
        shoot(true);
    const long largeBefore = g_largeAllocations.load();

    // The whole shot, as the program takes it.
    std::vector<double> whole;
    std::vector<double> grab;
    std::vector<double> rects;
    const pid_t xserver = XServerPid();
    const double cpu0 = ProcessCpuMs();
    const double xcpu0 = CpuMsOf(xserver);
    const long faults0 = MinorFaults();
    for (int i = 0; i < opt.shots; ++i) {
        const Clock::time_point start = Clock::now();
        shoot(true);
        whole.push_back(MsSince(start));
        grab.push_back(grabber->grabMs);
        rects.push_back(grabber->rectMs);
    }
    const double faultsPerShot = double(MinorFaults() - faults0) / opt.shots;
    const double cpuPerShot = (ProcessCpuMs() - cpu0) / opt.shots;
    const double xcpuPerShot = (CpuMsOf(xserver) - xcpu0) / opt.shots;
    const long largePerShot = g_largeAllocations.load() - largeBefore;
    const qint64 fileBytes = QFileInfo(TfrmMainTestAccess::SavePath(w)).size();

    // The stages that have no seam of their own, one by one on the same
    // objects and the same picture.
    std::vector<double> watermark;
    std::vector<double> encode;
    std::vector<double> write;
    JpegEncoder& jpeg = TfrmMainTestAccess::Jpeg(w);
    QImage& shot = TfrmMainTestAccess::Shot(w);
    const QString folder = QFileInfo(TfrmMainTestAccess::SavePath(w)).absolutePath();
    for (int i = 0; i < opt.shots; ++i) {
        Clock::time_point start = Clock::now();
        TfrmMainTestAccess::Watermark(w);
        watermark.push_back(MsSince(start));
        start = Clock::now();
        jpeg.Compress(shot, opt.quality);
        encode.push_back(MsSince(start));
        start = Clock::now();
        WriteFileAtomically(folder + QStringLiteral("/stage-%1.jpg").arg(i), jpeg.Data(),
                            jpeg.Size());
        write.push_back(MsSince(start));
    }

    // Right after a shot, before the trim gives the picture's pages back.
    const Memory beforeTrim = MemoryNow();
    const Memory mem = MemoryAfterTrim(w);

    // The first shot after a trim pays for taking the pages again.
    std::vector<double> afterTrim;
    const long trimFaults0 = MinorFaults();
    for (int i = 0; i < 10; ++i) {
        MemoryAfterTrim(w);
        const Clock::time_point start = Clock::now();
        shoot(true);
        afterTrim.push_back(MsSince(start));
    }
    const double trimFaultsPerShot = double(MinorFaults() - trimFaults0) / 10;
    const double wholeMs = Median(whole);
    const double encodeMs = Median(encode);
    std::printf("Screen %dx%d, quality %d, %d shots (pointer and watermark on), "
                "pictures of %.0f KiB\n",
                size.width(), size.height(), opt.quality, opt.shots, double(fileBytes) / 1024.0);
    std::printf("  %-34s %8s\n", "stage", "median");
    std::printf("  %-34s %7.2f ms\n", "grab (MIT-SHM) + pointer (XFixes)", Median(grab));
    std::printf("  %-34s %7.2f ms\n", "rectangle queries (mark)", Median(rects));
    std::printf("  %-34s %7.2f ms\n", "watermark (layout + text)", Median(watermark));
    std::printf("  %-34s %7.2f ms\n", "encode (libjpeg-turbo)", encodeMs);
    std::printf("  %-34s %7.2f ms\n", "write (temporary file + rename)", Median(write));
    std::printf("  %-34s %7.2f ms\n", "whole shot", wholeMs);
    std::printf("  whole shot / encode: %.3f\n", wholeMs / encodeMs);
    std::printf("  CPU per shot: %.2f ms here + %.2f ms in the X server = %.2f ms%s\n", cpuPerShot,
                xcpuPerShot, cpuPerShot + xcpuPerShot, xserver ? "" : " (X server not found)");
    std::printf("  allocations of 256 KiB or more over %d shots after warm-up: %ld\n", opt.shots,
                largePerShot);
    std::printf("  page faults per shot: %.1f\n", faultsPerShot);
    std::printf("  first shot after a trim: %.2f ms (median of 10), %.0f page faults\n",
                Median(afterTrim), trimFaultsPerShot);
    std::printf("  resident after a shot: %ld KiB (shared memory %ld)\n", beforeTrim.rss,
                beforeTrim.shmem);
    std::printf("  resident after trim: %ld KiB (anonymous %ld, files %ld, shared memory %ld)\n",
                mem.rss, mem.anon, mem.file, mem.shmem);
    std::printf("  resident after trim before the first shot: %ld KiB (shared memory %ld)\n",
                beforeShots.rss, beforeShots.shmem);
    if (opt.mappings)
        PrintLargestMappings(12);

    if (opt.soak > 0) {
        // The same name over and over, so the disk does not fill; memory is
        // read after a trim, as the program trims every ten seconds.
        long first = 0;
        for (int i = 1; i <= opt.soak; ++i) {
            shoot(false);
            if (i == 100 || i == opt.soak || i % 250 == 0) {
                const Memory m = MemoryAfterTrim(w);
                if (i == 100 || first == 0)
                    first = m.rss;
                std::printf("  soak: after %4d shots resident %ld KiB\n", i, m.rss);
            }
        }
        const Memory end = MemoryAfterTrim(w);
        std::printf("  soak: growth from shot 100 to shot %d: %ld KiB\n", opt.soak,
                    end.rss - first);
    }

    std::printf("RESULT width=%d height=%d shot_ms=%.3f encode_ms=%.3f cpu_ms=%.3f "
                "xcpu_ms=%.3f rss_kb=%ld large_allocs=%ld after_trim_ms=%.3f\n",
                size.width(), size.height(), wholeMs, encodeMs, cpuPerShot, xcpuPerShot, mem.rss,
                largePerShot, Median(afterTrim));
    std::fflush(stdout);

    if (picture.state() != QProcess::NotRunning) {
        picture.terminate();
        if (!picture.waitForFinished(3000))
            picture.kill();
        picture.waitForFinished(3000);
    }
    return 0;
}

// ---- a peer program, timed ----

int Measure(int repeat, char** argv) {
    const pid_t xserver = XServerPid();
    std::vector<double> wall;
    double childCpu = 0;
    double xcpu = 0;
    for (int i = 0; i < repeat; ++i) {
        const double x0 = CpuMsOf(xserver);
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 2;
        }
        if (pid == 0) {
            execvp(argv[0], argv);
            std::perror(argv[0]);
            _exit(127);
        }
        int status = 0;
        rusage u{};
        if (wait4(pid, &status, 0, &u) < 0) {
            std::perror("wait4");
            return 2;
        }
        wall.push_back(MsSince(start));
        // The X server finishes its share before the client sees the reply.
        xcpu += CpuMsOf(xserver) - x0;
        childCpu += (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1000.0 +
                    (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
            return 1;
        }
    }
    std::printf("RESULT wall_ms=%.3f cpu_ms=%.3f xcpu_ms=%.3f runs=%d%s\n", Median(wall),
                childCpu / repeat, xcpu / repeat, repeat, xserver ? "" : " xserver=missing");
    return 0;
}

// What a JPEG file says about itself: size, components, baseline or not,
// and the quality libjpeg's scaling of its standard luminance table implies.
int JpegInfo(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    const QByteArray d = f.readAll();
    const auto byte = [&](qsizetype i) { return i < d.size() ? int(uchar(d.at(i))) : -1; };
    static const int kStdLuma[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                     58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                     22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                     77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                     103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
    int width = 0;
    int height = 0;
    int components = 0;
    int sof = -1;
    double quality = 0;
    for (qsizetype i = 2; byte(i) == 0xFF;) {
        const int marker = byte(i + 1);
        if (marker == 0xDA || marker < 0)
            break;
        const int length = byte(i + 2) * 256 + byte(i + 3);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            sof = marker - 0xC0;
            height = byte(i + 5) * 256 + byte(i + 6);
            width = byte(i + 7) * 256 + byte(i + 8);
            components = byte(i + 9);
        }
        if (marker == 0xDB && quality == 0 && (byte(i + 4) & 0x0F) == 0) {
            double sum = 0;
            double std = 0;
            for (int k = 0; k < 64; ++k) {
                sum += byte(i + 5 + k);
                std += kStdLuma[k];
            }
            const double scale = sum * 100.0 / std;
            quality = scale <= 100 ? (200 - scale) / 2 : 5000 / scale;
        }
        i += 2 + length;
    }
    std::printf("%s: %dx%d, %d components, %s, %.0f KiB, quality about %.0f\n", path, width, height,
                components,
                sof == 0   ? "baseline"
                : sof == 2 ? "progressive"
                           : "other",
                double(d.size()) / 1024.0, quality);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (argc == 3 && std::string(argv[1]) == "--jpeg-info")
        return JpegInfo(argv[2]);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--measure") {
            int repeat = 10;
            int j = i + 1;
            if (j + 1 < argc && std::string(argv[j]) == "--repeat") {
                repeat = std::max(1, std::atoi(argv[j + 1]));
                j += 2;
            }
            if (j < argc && std::string(argv[j]) == "--")
                ++j;
            if (j >= argc) {
                std::fprintf(stderr, "--measure needs a command\n");
                return 2;
            }
            return Measure(repeat, argv + j);
        }
    }

    // Set up as the program sets itself up (environment, fonts, theme), so
    // that the memory figures are the program's.
    Application::PrepareEnvironment();
    Application app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--picture")
            return ShowPicture();
        if (a == "--shots" && hasValue)
            opt.shots = std::max(30, std::atoi(argv[++i]));
        else if (a == "--soak" && hasValue)
            opt.soak = std::max(0, std::atoi(argv[++i]));
        else if (a == "--quality" && hasValue)
            opt.quality = std::clamp(std::atoi(argv[++i]), 1, 100);
        else if (a == "--mark-font" && hasValue)
            opt.markFont = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--mappings")
            opt.mappings = true;
        else if (a == "--external-picture")
            opt.externalPicture = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--shots N] [--soak N] [--quality Q] [--mark-font NAME]\n"
                         "          [--mappings] [--external-picture]\n"
                         "       %s --picture\n"
                         "       %s --measure [--repeat N] -- command args...\n",
                         argv[0], argv[0], argv[0]);
            return 2;
        }
    }
    try {
        return RunBenchmark(opt);
    } catch (const AppError& e) {
        std::fprintf(stderr, "snapvane_bench: %s\n", e.what());
        return 1;
    }
}
