// The shot on a wlroots desktop: the screen copy's stages and whole shot
// (copy, encode, write) against the encode alone, for a scheduled shot (the
// screen read ahead) and one asked at once, and grim's full-screen
// capture on the same desktop in the same run: median wall time and the CPU
// each costs, the compositor's share included.
//
//   snapvane_wayland_bench [--shots N] [--runs N] [--quality Q]
//       a child process shows a photo- and desktop-like picture full-screen
//       first; N shots of ours (default 30), N runs of grim (default 15)
//   snapvane_wayland_bench --picture
//       shows that picture, prints READY, and stays until ended
//
// Only by hand: scripts/with-wayland sway build/bench/snapvane_wayland_bench
#include "BenchSupport.h"
#include "capture/JpegEncoder.h"
#include "capture/ShotFiles.h"
#include "common/AppError.h"
#include "desktop/wayland/WlrScreencopyGrabber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

namespace {

class PictureWindow final : public QRasterWindow {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_picture.size() != size())
            m_picture = DesktopPicture(size());
        QPainter(this).drawImage(0, 0, m_picture);
        painted = true;
    }

private:
    QImage m_picture;
};

int ShowPicture(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    PictureWindow window;
    window.showFullScreen();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const Clock::time_point start = Clock::now();
    while ((!window.painted || window.size() != screen) && MsSince(start) < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Let the compositor show the painted frame before anyone reads the screen.
    const Clock::time_point settle = Clock::now();
    while (MsSince(settle) < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("READY %dx%d\n", window.width(), window.height());
    std::fflush(stdout);
    return QGuiApplication::exec();
}

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;        // this process, or the child
    double compositorMs = 0; // the compositor's share
};

// grim's full-screen capture into a file of `type`, `runs` times: median
// wall time, mean CPU.
bool MeasureGrim(int runs, const char* type, const QString& file, pid_t compositor, Cost* cost) {
    std::vector<double> wall;
    double cpu = 0;
    double compositorCpu = 0;
    const QByteArray path = QFile::encodeName(file);
    for (int i = 0; i < runs; ++i) {
        const double c0 = CpuMsOf(compositor);
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            execlp("grim", "grim", "-t", type, path.constData(), nullptr);
            _exit(127);
        }
        int status = 0;
        rusage u{};
        if (wait4(pid, &status, 0, &u) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        wall.push_back(MsSince(start));
        compositorCpu += CpuMsOf(compositor) - c0;
        cpu += (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1000.0 +
               (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
    }
    *cost = {Median(wall), cpu / runs, compositorCpu / runs};
    return true;
}

// One way of asking, measured.
struct Shots {
    std::vector<double> grabMs, encodeMs, writeMs, wholeMs;
    Cost cost;
};

struct Options {
    int shots = 30;
    int runs = 15;
    int quality = 90;
};

int Run(const Options& opt, const char* self) {
    QTemporaryDir work;
    if (!work.isValid())
        return 2;
    QProcess picture;
    picture.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    picture.setProcessEnvironment(env);
    picture.start(QString::fromLocal8Bit(self), {QStringLiteral("--picture")});
    if (!picture.waitForReadyRead(30000) || !picture.readLine().startsWith("READY")) {
        std::fprintf(stderr, "the picture did not come up\n");
        return 1;
    }

    WlrScreencopyGrabber grabber;
    if (!WlrScreencopyGrabber::Probe()) {
        std::fprintf(stderr, "no wlr-screencopy here (run under scripts/with-wayland sway)\n");
        return 2;
    }
    QImage image;
    JpegEncoder jpeg;
    QString error;
    const auto grab = [&] {
        grabber.Grab(image, false, [&](const ScreenGrabber::Result& r) { error = r.error; });
        if (!error.isEmpty())
            throw AppError(error);
    };
    const QString file = work.filePath(QStringLiteral("shot.jpg"));
    // Warm-up: the buffer, the encoder's output, the file.
    for (int i = 0; i < 3; ++i) {
        grab();
        jpeg.Compress(image, opt.quality);
        WriteFileAtomically(file, jpeg.Data(), jpeg.Size());
    }

    const pid_t compositor = ProcessNamed("sway");
    const int lead = grabber.PrepareLeadMs();
    // `scheduled`: as the countdown asks, the screen read ahead by the
    // grabber's lead, the shot measured from its tick; 100 ms apart, as the
    // compositor idles between real ticks. Otherwise back to back, asked
    // with no warning, as a hotkey or the button asks.
    const auto measure = [&](bool scheduled, Shots* out) {
        const double cpu0 = ProcessCpuMs();
        const double compositor0 = CpuMsOf(compositor);
        for (int i = 0; i < opt.shots; ++i) {
            if (scheduled) {
                const Clock::time_point tick = Clock::now() + std::chrono::milliseconds(100);
                std::this_thread::sleep_until(tick - std::chrono::milliseconds(lead));
                grabber.Prepare(false);
                std::this_thread::sleep_until(tick);
            }
            const Clock::time_point start = Clock::now();
            grab();
            const Clock::time_point grabbed = Clock::now();
            jpeg.Compress(image, opt.quality);
            const Clock::time_point encoded = Clock::now();
            WriteFileAtomically(file, jpeg.Data(), jpeg.Size());
            const Clock::time_point written = Clock::now();
            const auto ms = [](Clock::time_point a, Clock::time_point b) {
                return std::chrono::duration<double, std::milli>(b - a).count();
            };
            out->grabMs.push_back(ms(start, grabbed));
            out->encodeMs.push_back(ms(grabbed, encoded));
            out->writeMs.push_back(ms(encoded, written));
            out->wholeMs.push_back(ms(start, written));
        }
        out->cost = {Median(out->wholeMs), (ProcessCpuMs() - cpu0) / opt.shots,
                     (CpuMsOf(compositor) - compositor0) / opt.shots};
    };
    Shots atOnce, scheduled;
    measure(false, &atOnce);
    measure(true, &scheduled);
    // grim is asked with no warning: it is set against ours asked the same way.
    const Cost& ours = atOnce.cost;

    // The encode alone, for the CPU a shot adds to it.
    const double encodeCpu0 = ProcessCpuMs();
    for (int i = 0; i < opt.shots; ++i)
        jpeg.Compress(image, opt.quality);
    const double encodeCpuMs = (ProcessCpuMs() - encodeCpu0) / opt.shots;

    // Debian's grim is built without JPEG: its PNG (the default) and its raw
    // PPM, which encodes nothing and so is the bare cost of its capture.
    const char* const grimTypes[] = {"png", "ppm"};
    Cost grim[2];
    for (int i = 0; i < 2; ++i) {
        const QString out = work.filePath(QStringLiteral("grim.") + QLatin1String(grimTypes[i]));
        if (!MeasureGrim(opt.runs, grimTypes[i], out, compositor, &grim[i])) {
            std::fprintf(stderr, "grim -t %s failed\n", grimTypes[i]);
            return 1;
        }
    }
    picture.kill();
    picture.waitForFinished();

    std::printf("Screen %dx%d, quality %d, %d shots, pictures of %.0f KiB; compositor pid %d\n",
                image.width(), image.height(), opt.quality, opt.shots, double(jpeg.Size()) / 1024.0,
                int(compositor));
    std::printf("Refresh lead (scheduled shots read ahead by): %d ms\n", lead);
    const std::pair<const char*, const Shots*> kinds[] = {{"scheduled", &scheduled},
                                                          {"asked at once", &atOnce}};
    for (const auto& [name, shots] : kinds) {
        std::printf(" %s:\n", name);
        std::printf("  %-34s %7.2f ms\n", "grab (wlr-screencopy, shm)", Median(shots->grabMs));
        std::printf("  %-34s %7.2f ms\n", "encode (libjpeg-turbo)", Median(shots->encodeMs));
        std::printf("  %-34s %7.2f ms\n", "write (temporary file + rename)",
                    Median(shots->writeMs));
        std::printf("  %-34s %7.2f ms\n", "whole shot", shots->cost.wallMs);
        std::printf("  whole shot / encode: %.3f\n", shots->cost.wallMs / Median(shots->encodeMs));
        std::printf("  CPU per shot: %.2f ms here + %.2f ms in the compositor = %.2f ms\n",
                    shots->cost.cpuMs, shots->cost.compositorMs,
                    shots->cost.cpuMs + shots->cost.compositorMs);
    }
    std::printf("  CPU per encode alone: %.2f ms; whole shot / encode in CPU: %.3f\n", encodeCpuMs,
                (ours.cpuMs + ours.compositorMs) / encodeCpuMs);
    for (int i = 0; i < 2; ++i) {
        const Cost& g = grim[i];
        std::printf("grim -t %s, %d runs: wall %.2f ms, CPU %.2f ms + %.2f ms in the compositor "
                    "= %.2f ms\n",
                    grimTypes[i], opt.runs, g.wallMs, g.cpuMs, g.compositorMs,
                    g.cpuMs + g.compositorMs);
        std::printf("  grim / ours: wall %.2fx, CPU %.2fx\n", g.wallMs / ours.wallMs,
                    (g.cpuMs + g.compositorMs) / (ours.cpuMs + ours.compositorMs));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--picture") == 0)
        return ShowPicture(argc, argv);
    QCoreApplication app(argc, argv);
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--shots") == 0 && hasValue)
            opt.shots = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--runs") == 0 && hasValue)
            opt.runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--quality") == 0 && hasValue)
            opt.quality = ClampQuality(std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--shots N] [--runs N] [--quality Q] | --picture\n",
                         argv[0]);
            return 2;
        }
    }
    try {
        return Run(opt, argv[0]);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
