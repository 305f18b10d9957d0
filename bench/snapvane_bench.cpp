// The shot's benchmark. Runs the program's own shot path on the current X
// display (or, built for Windows, on the Windows desktop) and prints the median time of each stage
// and of the whole shot, the CPU a shot costs (this process and the X server), the resident memory
// after a trim, and whether large buffers are allocated per shot.
//
//   snapvane_bench [--shots N] [--soak N] [--quality Q] [--mark-font NAME]
//                  [--mappings] [--external-picture] [--cpu-of PID]...
//                  [--save-last FILE]
//       the benchmark; unless told the picture is already up, a child process
//       shows a photo- and desktop-like picture full-screen first; --mappings
//       lists what the resident memory is made of; --cpu-of names the
//       processes that draw the screen, when they are not the X server of
//       $DISPLAY (under Wine: Xvfb and the wineserver); --save-last keeps
//       a copy of the last picture
//   snapvane_bench --picture
//       shows that picture, prints READY, and stays until ended
//   snapvane_bench --measure [--repeat N] -- command args...
//       runs a command N times, prints its median wall time, its CPU and the
//       X server's CPU per run (for bench/compare.sh; not on Windows)
//   snapvane_bench --jpeg-info FILE
//       size, components, baseline or not, and the quality a JPEG implies
//
// Only by hand: scripts/with-display --size 3840x2160 build/bench/snapvane_bench,
// or bench/run-windows.sh for this and the Windows build side by side
#include "app/Application.h"
#include "app/ufrmMain.h"
#include "capture/JpegEncoder.h"
#include "capture/ShotBitmap.h"
#include "capture/ShotFiles.h"
#include "common/AppError.h"
#include "desktop/Platform.h"
#include "settings/IniHelper.h"

#include "BenchSupport.h"
#include "ProcessStats.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The window's control named `name`.
template <class T> T* Control(TfrmMain& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

namespace {

// ---- memory ----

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
    // A Wayland desktop places windows itself; full screen covers it all.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        window.showFullScreen();
    else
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
    int PrepareLeadMs() override { return m_inner->PrepareLeadMs(); }
    void Prepare(bool includePointer) override { m_inner->Prepare(includePointer); }
    // The X11 and the Win32 grabs finish before they return, the pointer
    // drawn in.
    void Grab(QImage& target, bool includePointer, Done done) override {
        const Clock::time_point start = Clock::now();
        m_inner->Grab(target, includePointer, [this, start, done](const Result& result) {
            grabMs = MsSince(start);
            ++grabs;
            done(result);
        });
    }
    void ReleaseMemory(QImage& target) override { m_inner->ReleaseMemory(target); }
    double grabMs = 0;
    double rectMs = 0;
    int grabs = 0;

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
    // Processes whose CPU counts as the display server's; empty: the X server
    // of $DISPLAY, where it can be found.
    std::vector<pid_t> servers;
    QString saveLast;          // where a copy of the last shot's picture goes
    std::vector<int> schedule; // intervals to run the schedule at, in turn
    int rounds = 5;
};

#ifdef _WIN32
const char* const kPlatform = "windows";
const char* const kGrabStage = "grab (BitBlt) + pointer (DrawIconEx)";
const char* const kServers = "Xvfb and wineserver";
#else
const char* const kPlatform = "xcb";
const char* const kGrabStage = "grab (MIT-SHM) + pointer (XFixes)";
const char* const kServers = "the X server";
#endif

double CpuMsOfAll(const std::vector<pid_t>& pids) {
    double sum = 0;
    for (const pid_t pid : pids)
        sum += CpuMsOf(pid);
    return sum;
}

// "12345 KiB (anonymous 1, files 2, shared memory 3)", as far as known.
QByteArray Describe(const Memory& m) {
    QByteArray text = QByteArray::number(qlonglong(m.rss)) + " KiB";
    if (m.anon >= 0)
        text += " (anonymous " + QByteArray::number(qlonglong(m.anon)) + ", files " +
                QByteArray::number(qlonglong(m.file)) + ", shared memory " +
                QByteArray::number(qlonglong(m.shmem)) + ")";
    return text;
}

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

// The program's window on a temporary folder of its own, minimised, its
// grabber timed, with the picture on the screen (unless it is up already).
class Session {
public:
    explicit Session(const Options& opt) {
        if (!m_dir.isValid())
            throw AppError(QStringLiteral("no temporary folder"));
        // An autostart entry is never wanted from a benchmark.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        const QString root = m_dir.filePath(QStringLiteral("shots"));
        WriteConfig(m_dir.filePath(QStringLiteral("Config.ini")), root, opt.quality, opt.markFont);
        SetConfigFilePathForTests(m_dir.filePath(QStringLiteral("Config.ini")));

        if (!opt.externalPicture) {
            m_picture.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--picture")});
            if (!m_picture.waitForStarted(5000))
                throw AppError(QStringLiteral("the picture window did not start"));
            while (!m_picture.readAllStandardOutput().contains("READY")) {
                if (!m_picture.waitForReadyRead(120000))
                    throw AppError(QStringLiteral("the picture window did not come up"));
            }
        }

        Platform platform = CreatePlatform();
        grabber = new TimedGrabber(std::move(platform.grabber));
        platform.grabber.reset(grabber);
        m_window = std::make_unique<TfrmMain>(std::move(platform));
        m_window->showMinimized();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    }
    ~Session() {
        if (m_picture.state() != QProcess::NotRunning) {
            m_picture.terminate();
            if (!m_picture.waitForFinished(3000))
                m_picture.kill();
            m_picture.waitForFinished(3000);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TfrmMain& Window() { return *m_window; }
    TimedGrabber* grabber = nullptr; // owned by the window's platform

private:
    QTemporaryDir m_dir;
    QProcess m_picture;
    std::unique_ptr<TfrmMain> m_window;
};

bool OnPlatform(const char* name) {
    if (QGuiApplication::platformName() == QLatin1String(name))
        return true;
    std::fprintf(stderr, "snapvane_bench needs the platform %s (it is %s)\n", name,
                 qPrintable(QGuiApplication::platformName()));
    return false;
}

int RunBenchmark(const Options& opt) {
    if (!OnPlatform(kPlatform))
        return 2;
    Session session(opt);
    TfrmMain& w = session.Window();
    TimedGrabber* grabber = session.grabber;
    const QSize size = grabber->PrimaryRect().size();
    const QDateTime base = QDateTime::currentDateTime();
    int serial = 0;
    auto shoot = [&](bool distinct) {
        const QDateTime stamp = distinct ? base.addSecs(serial++) : base;
        grabber->rectMs = 0;
        w.ShootStamped(stamp);
    };

    const Memory beforeShots = MemoryAfterTrim(w);
    // Warm-up: the shared segment, the encoder's buffers, the font caches.
    for (int i = 0; i < 3; ++i)
        shoot(true);
    const long largeBefore = LargeAllocations();

    // The whole shot, as the program takes it.
    std::vector<double> whole;
    std::vector<double> grab;
    std::vector<double> rects;
    std::vector<pid_t> servers = opt.servers;
    if (servers.empty() && DisplayServerPid() > 0)
        servers.push_back(DisplayServerPid());
    const double cpu0 = ProcessCpuMs();
    const double xcpu0 = CpuMsOfAll(servers);
    const long faults0 = PageFaults();
    for (int i = 0; i < opt.shots; ++i) {
        const Clock::time_point start = Clock::now();
        shoot(true);
        whole.push_back(MsSince(start));
        grab.push_back(grabber->grabMs);
        rects.push_back(grabber->rectMs);
    }
    const double faultsPerShot = double(PageFaults() - faults0) / opt.shots;
    const double cpuPerShot = (ProcessCpuMs() - cpu0) / opt.shots;
    const double xcpuPerShot = (CpuMsOfAll(servers) - xcpu0) / opt.shots;
    const long largePerShot = largeBefore < 0 ? -1 : LargeAllocations() - largeBefore;
    const qint64 fileBytes = QFileInfo(w.Shots().SavePath()).size();
    if (!opt.saveLast.isEmpty()) {
        QFile::remove(opt.saveLast);
        if (!QFile::copy(w.Shots().SavePath(), opt.saveLast))
            throw AppError(QStringLiteral("cannot copy the picture to ") + opt.saveLast);
    }

    // The stages that have no seam of their own, one by one on the same
    // objects and the same picture.
    std::vector<double> watermark;
    std::vector<double> encode;
    std::vector<double> write;
    JpegEncoder& jpeg = w.Shots().Jpeg();
    QImage& shot = w.Shots().Canvas().image;
    const QString folder = QFileInfo(w.Shots().SavePath()).absolutePath();
    for (int i = 0; i < opt.shots; ++i) {
        Clock::time_point start = Clock::now();
        w.Mark().UpdateMarkLayout();
        w.Shots().Canvas().TextOut(w.Mark().MarkPlace().x(), w.Mark().MarkPlace().y(),
                                   w.Mark().MarkText());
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
    const long trimFaults0 = PageFaults();
    for (int i = 0; i < 10; ++i) {
        MemoryAfterTrim(w);
        const Clock::time_point start = Clock::now();
        shoot(true);
        afterTrim.push_back(MsSince(start));
    }
    const double trimFaultsPerShot = double(PageFaults() - trimFaults0) / 10;
    const double wholeMs = Median(whole);
    const double encodeMs = Median(encode);
    std::printf("Screen %dx%d, quality %d, %d shots (pointer and watermark on), "
                "pictures of %.0f KiB\n",
                size.width(), size.height(), opt.quality, opt.shots, double(fileBytes) / 1024.0);
    std::printf("  %-34s %8s\n", "stage", "median");
    std::printf("  %-36s %7.2f ms\n", kGrabStage, Median(grab));
    std::printf("  %-36s %7.2f ms\n", "rectangle queries (mark)", Median(rects));
    std::printf("  %-36s %7.2f ms\n", "watermark (layout + text)", Median(watermark));
    std::printf("  %-36s %7.2f ms\n", "encode (libjpeg-turbo)", encodeMs);
    std::printf("  %-36s %7.2f ms\n", "write (temporary file + rename)", Median(write));
    std::printf("  %-36s %7.2f ms\n", "whole shot", wholeMs);
    std::printf("  whole shot / encode: %.3f\n", wholeMs / encodeMs);
    std::printf("  CPU per shot: %.2f ms here + %.2f ms in %s = %.2f ms%s\n", cpuPerShot,
                xcpuPerShot, kServers, cpuPerShot + xcpuPerShot,
                servers.empty() ? " (not found)" : "");
    if (largePerShot >= 0)
        std::printf("  allocations of 256 KiB or more over %d shots after warm-up: %ld\n",
                    opt.shots, largePerShot);
    else
        std::printf("  allocations of 256 KiB or more: not counted on this system\n");
    std::printf("  page faults per shot: %.1f\n", faultsPerShot);
    std::printf("  first shot after a trim: %.2f ms (median of 10), %.0f page faults\n",
                Median(afterTrim), trimFaultsPerShot);
    std::printf("  resident after a shot: %s\n", Describe(beforeTrim).constData());
    std::printf("  resident after trim: %s\n", Describe(mem).constData());
    std::printf("  resident after trim before the first shot: %s\n",
                Describe(beforeShots).constData());
    if (opt.mappings && !PrintLargestMappings(12))
        std::printf("  (this system does not list the mappings)\n");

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

    // large_allocs=-1: not counted; xcpu_ms is 0 without a server to read.
    std::printf("RESULT width=%d height=%d shot_ms=%.3f encode_ms=%.3f cpu_ms=%.3f "
                "xcpu_ms=%.3f rss_kb=%ld large_allocs=%ld after_trim_ms=%.3f grab_ms=%.3f "
                "rect_ms=%.3f watermark_ms=%.3f write_ms=%.3f faults=%.1f after_trim_faults=%.0f "
                "rss_shot_kb=%ld file_kb=%.0f server_pid=%lld\n",
                size.width(), size.height(), wholeMs, encodeMs, cpuPerShot, xcpuPerShot, mem.rss,
                largePerShot, Median(afterTrim), Median(grab), Median(rects), Median(watermark),
                Median(write), faultsPerShot, trimFaultsPerShot, beforeTrim.rss,
                double(fileBytes) / 1024.0,
                servers.empty() ? 0LL : static_cast<long long>(servers.front()));
    std::fflush(stdout);
    return 0;
}

// ---- the schedule, second by second ----

// Runs the event loop for `ms` without spinning.
void WaitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What a running schedule costs per scheduled shot over one stretch.
struct ScheduleCost {
    double ownMs = 0;    // this process, every tick between the shots included
    double serverMs = 0; // the display server (clock ticks, averaged)
    double faults = 0;
    double shotOwnMs = 0;       // this process in the shooting ticks alone, per shot
    std::vector<double> shotMs; // each shooting tick, its grab's answer included
    long keptKb = 0;            // resident after a trim, less after the trim that follows a stop
};

// The window's countdown at `interval`, second after second as its timers
// tick (the countdown's, the clock's and the trim's, in that order), without
// the wait between seconds; the screen is read ahead before a shooting tick
// where the grabber wants that, as the read-ahead timer does. The program's
// own policy decides what each trim gives back. Two shots warm up, then
// `shots` are measured, from just after one shot to just after the last.
ScheduleCost RunSchedule(Session& session, int interval, int shots,
                         const std::vector<pid_t>& servers) {
    TfrmMain& w = session.Window();
    TimedGrabber& grabber = *session.grabber;
    // The window's timers stay active (the trim asks whether the countdown
    // runs) but never fire by themselves here.
    for (QTimer* t : {Control<QTimer>(w, "tmrInterval"), Control<QTimer>(w, "tmrTime"),
                      Control<QTimer>(w, "tmrClearMemory")})
        t->setInterval(std::chrono::hours(24));
    if (w.ControlImageIndex() == 1)
        w.btnControlClick();
    w.SetEditText(Control<QLineEdit>(w, "edtInterval"), QString::number(interval));
    w.btnControlClick();
    const int lead = grabber.PrepareLeadMs();
    const auto second = [&](ScheduleCost* cost) {
        const bool shoots = Control<QLabel>(w, "lblInterval")->text() == QLatin1String("1");
        if (shoots && lead > 0) {
            grabber.Prepare(Control<QCheckBox>(w, "chkIncludeCur")->isChecked());
            WaitMs(lead);
        }
        const Clock::time_point start = Clock::now();
        const double own = ProcessCpuMs();
        w.tmrIntervalTimer();
        // A compositor's answer comes through the event loop; the timer
        // wakes the wait should it never come.
        if (!w.Shots().Idle()) {
            QTimer wake;
            wake.start(100);
            while (!w.Shots().Idle()) {
                if (MsSince(start) > 10000)
                    throw AppError(QStringLiteral("a scheduled grab never finished"));
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        if (shoots && cost) {
            cost->shotMs.push_back(MsSince(start));
            cost->shotOwnMs += ProcessCpuMs() - own;
        }
        w.tmrTimeTimer();
        w.tmrClearMemoryTimer();
    };
    const int warm = grabber.grabs + 2;
    while (grabber.grabs < warm)
        second(nullptr);

    ScheduleCost cost;
    const double own0 = ProcessCpuMs();
    const double server0 = CpuMsOfAll(servers);
    const long faults0 = PageFaults();
    while (grabber.grabs < warm + shots)
        second(&cost);
    cost.ownMs = (ProcessCpuMs() - own0) / shots;
    cost.serverMs = (CpuMsOfAll(servers) - server0) / shots;
    cost.faults = double(PageFaults() - faults0) / shots;
    cost.shotOwnMs /= shots;
    if (!w.Message().startsWith(QStringLiteral(" 截屏成功")))
        throw AppError(QStringLiteral("the schedule's shots failed: ") + w.Message());

    // What the running schedule keeps through its trims, against what the
    // trim after a stop leaves.
    const long running = MemoryAfterTrim(w).rss;
    w.btnControlClick();
    cost.keptKb = running - MemoryAfterTrim(w).rss;
    return cost;
}

// Alternates the intervals round by round (A B A B ...) on one window and
// prints, for each, the medians over the rounds.
int RunSchedules(const Options& opt) {
    // On Wayland too: the compositor's process is then named with --cpu-of.
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    if (!wayland && !OnPlatform(kPlatform))
        return 2;
    Session session(opt);
    std::vector<pid_t> servers = opt.servers;
    if (servers.empty() && !wayland && DisplayServerPid() > 0)
        servers.push_back(DisplayServerPid());
    const QSize size = session.grabber->PrimaryRect().size();
    std::vector<std::vector<ScheduleCost>> costs(opt.schedule.size());
    for (int round = 0; round < opt.rounds; ++round)
        for (std::size_t i = 0; i < opt.schedule.size(); ++i)
            costs[i].push_back(RunSchedule(session, opt.schedule[i], opt.shots, servers));

    std::printf("Schedule on %s at %dx%d, %d rounds of %d scheduled shots per interval, "
                "intervals in turn; %s\n",
                qPrintable(QGuiApplication::platformName()), size.width(), size.height(),
                opt.rounds, opt.shots,
                servers.empty() ? "display server's CPU not counted" : "display server counted");
    std::vector<double> cpu(opt.schedule.size());
    std::vector<double> shotCpu(opt.schedule.size());
    for (std::size_t i = 0; i < opt.schedule.size(); ++i) {
        std::vector<double> own, server, total, faults, kept, shot, tick;
        for (const ScheduleCost& c : costs[i]) {
            tick.push_back(c.shotOwnMs + c.serverMs);
            own.push_back(c.ownMs);
            server.push_back(c.serverMs);
            total.push_back(c.ownMs + c.serverMs);
            faults.push_back(c.faults);
            kept.push_back(double(c.keptKb));
            shot.insert(shot.end(), c.shotMs.begin(), c.shotMs.end());
        }
        cpu[i] = Median(total);
        shotCpu[i] = Median(tick);
        const double slowest = *std::max_element(shot.begin(), shot.end());
        std::printf("  interval %4d: CPU per scheduled shot %6.2f ms (own %.2f + server %.2f; "
                    "rounds %.2f to %.2f), of which the shooting tick %.2f ms; "
                    "shooting tick %.2f ms long (slowest %.1f ms), "
                    "%.0f page faults, kept %.0f KiB\n",
                    opt.schedule[i], cpu[i], Median(own), Median(server),
                    *std::min_element(total.begin(), total.end()),
                    *std::max_element(total.begin(), total.end()), shotCpu[i], Median(shot),
                    slowest, Median(faults), Median(kept));
        std::printf("RESULT schedule platform=%s width=%d height=%d interval=%d cpu_ms=%.3f "
                    "own_ms=%.3f server_ms=%.3f shot_cpu_ms=%.3f shot_ms=%.3f slowest_ms=%.3f "
                    "faults=%.0f kept_kb=%.0f\n",
                    qPrintable(QGuiApplication::platformName()), size.width(), size.height(),
                    opt.schedule[i], cpu[i], Median(own), Median(server), shotCpu[i], Median(shot),
                    slowest, Median(faults), Median(kept));
    }
    for (std::size_t i = 1; i < opt.schedule.size(); ++i)
        std::printf("  interval %d / interval %d: %.2fx (the shooting tick alone %.2fx)\n",
                    opt.schedule[0], opt.schedule[i], cpu[0] / cpu[i], shotCpu[0] / shotCpu[i]);
    std::fflush(stdout);
    return 0;
}

// ---- a peer program, timed ----

#ifndef _WIN32
int Measure(int repeat, char** argv) {
    const pid_t xserver = DisplayServerPid();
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
#endif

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
#ifndef _WIN32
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
#endif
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
        else if (a == "--save-last" && hasValue)
            opt.saveLast = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--schedule" && hasValue) {
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(',')))
                opt.schedule.push_back(std::max(1, n.toInt()));
        } else if (a == "--rounds" && hasValue)
            opt.rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cpu-of" && hasValue)
            opt.servers.push_back(pid_t(std::atol(argv[++i])));
        else {
            std::fprintf(stderr,
                         "usage: %s [--shots N] [--soak N] [--quality Q] [--mark-font NAME]\n"
                         "          [--mappings] [--external-picture] [--cpu-of PID]...\n"
                         "          [--save-last FILE]\n"
                         "       %s --schedule A,B... [--rounds R] [--shots N] [picture options]\n"
                         "       %s --picture\n"
                         "       %s --measure [--repeat N] -- command args...  (not on Windows)\n",
                         argv[0], argv[0], argv[0], argv[0]);
            return 2;
        }
    }
    try {
        if (!opt.schedule.empty())
            return RunSchedules(opt);
        return RunBenchmark(opt);
    } catch (const AppError& e) {
        std::fprintf(stderr, "snapvane_bench: %s\n", e.what());
        return 1;
    }
}
