// Storage benchmark: the sweep over old pictures, a skipped tick against a
// saved shot, and a replayed hour of a desktop with and without skipping.
//
//   storage_bench --sweep [N]     N pictures (default 100,000) on a temporary
//                                 tree: the sweep's time, and how long the
//                                 event loop of the thread that asked for it
//                                 was held meanwhile; cancel and destroy times
//   storage_bench --tick [N]      N ticks (default 40) at the screen's size
//                                 (1920x1080 under scripts/with-display): the
//                                 CPU of a skipped tick (grab + comparison)
//                                 and of a saved one (grab + comparison +
//                                 watermark + encode + write), this process
//                                 and the display server; X11's grab, the
//                                 wlroots screen copy (under
//                                 scripts/with-wayland sway), or a picture in
//                                 memory without a display
//   storage_bench --replay        an hour at interval 15 (240 ticks) of a
//                                 scripted desktop: pictures and bytes
//                                 written with skipping off and on
//
// Only by hand: scripts/with-display --size 1920x1080 build/bench/storage_bench --tick
#include "capture/ChangeDetector.h"
#include "capture/JpegEncoder.h"
#include "capture/ShotBitmap.h"
#include "capture/ShotFiles.h"
#include "capture/StorageSweeper.h"
#include "desktop/wayland/WlrScreencopyGrabber.h"
#include "desktop/x11/X11ScreenGrabber.h"

#include "BenchSupport.h"
#include "ProcessStats.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// ---- the sweep ----

// `pictures` pictures of 2 bytes, one every 15 s of a working day (1,920 a
// day), over as many days as they take, plus a few foreign files a day.
QDate MakeArchive(const QString& root, int pictures) {
    const QDate first(2026, 1, 1);
    constexpr int kPerDay = 1920;
    QDate day = first;
    for (int made = 0; made < pictures; day = day.addDays(1)) {
        const QString folder = DayFolder(root, day);
        QDir().mkpath(folder);
        for (int i = 0; i < kPerDay && made < pictures; ++i, ++made) {
            QFile file(folder + ShotFileName(QDateTime(day, QTime(9, 0).addSecs(15 * i)),
                                             QStringLiteral(".jpg")));
            if (!file.open(QIODevice::WriteOnly) || file.write("ok", 2) != 2) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                std::exit(1);
            }
        }
        QFile notes(folder + QStringLiteral("notes.txt"));
        notes.open(QIODevice::WriteOnly);
    }
    return day.addDays(-1);
}

struct Timed {
    double wallMs = 0;
    double maxGapMs = 0; // the longest the asking thread's event loop waited
    double medianGapMs = 0;
    SweepSummary summary;
};

// Runs one sweep while a 1 ms timer ticks on this thread, as the window's
// clock would; without rules, the timer alone for `idleMs` (the machine's
// own noise, to compare with).
Timed TimedSweep(const std::optional<SweepRules>& rules, int idleMs = 0) {
    StorageSweeper sweeper;
    QEventLoop loop;
    Timed timed;
    QObject::connect(&sweeper, &StorageSweeper::Finished, [&](const SweepSummary& s) {
        timed.summary = s;
        loop.quit();
    });
    if (!rules)
        QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
    std::vector<double> gaps;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps.push_back(double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    const auto start = Clock::now();
    sinceTick.start();
    ticker.start();
    if (rules)
        sweeper.Request(*rules);
    loop.exec();
    timed.wallMs = MsSince(start);
    ticker.stop();
    timed.maxGapMs = gaps.empty() ? timed.wallMs : *std::max_element(gaps.begin(), gaps.end());
    timed.medianGapMs = gaps.empty() ? 0 : Median(gaps);
    return timed;
}

void PrintTimed(const char* what, const Timed& t) {
    std::printf("  %-44s %9.1f ms  loop gap max %5.1f ms, median %4.2f ms;"
                " kept %lld, removed %lld\n",
                what, t.wallMs, t.maxGapMs, t.medianGapMs, t.summary.keptPictures,
                t.summary.removedPictures);
}

int RunSweep(int pictures) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Snapvane"));
    auto start = Clock::now();
    const QDate last = MakeArchive(root, pictures);
    std::printf("sweep: %d pictures in %lld day folders, made in %.1f s\n", pictures,
                QDate(2026, 1, 1).daysTo(last) + 1, MsSince(start) / 1000);
    std::fflush(stdout);
    const QStringList types{QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bmp")};
    const int days = int(QDate(2026, 1, 1).daysTo(last)) + 1;

    PrintTimed("no sweep: the timer alone", TimedSweep(std::nullopt, 2000));
    // Nothing to remove: the walk alone (the hourly sweep of a tidy archive).
    for (int round = 0; round < 3; ++round)
        PrintTimed("walk, nothing to remove",
                   TimedSweep(SweepRules{root, types, last, 0, qint64(1) << 40}));
    // Cancel mid-walk: how long until the summary arrives; and the window
    // closing mid-walk: how long the sweeper's destruction takes.
    {
        StorageSweeper sweeper;
        QEventLoop loop;
        double cancelToEnd = 0;
        Clock::time_point cancelled;
        QObject::connect(&sweeper, &StorageSweeper::Finished, [&](const SweepSummary&) {
            cancelToEnd = MsSince(cancelled);
            loop.quit();
        });
        sweeper.Request(SweepRules{root, types, last, 0, qint64(1) << 40});
        QTimer::singleShot(50, [&] {
            cancelled = Clock::now();
            sweeper.Cancel();
        });
        loop.exec();
        std::printf("  %-44s %9.2f ms\n", "cancel 50 ms into the walk, to its summary",
                    cancelToEnd);
    }
    {
        auto sweeper = std::make_unique<StorageSweeper>();
        sweeper->Request(SweepRules{root, types, last, 0, qint64(1) << 40});
        QThread::msleep(50);
        const auto destroying = Clock::now();
        sweeper.reset();
        std::printf("  %-44s %9.2f ms\n", "destroyed 50 ms into the walk", MsSince(destroying));
    }
    // KeepDays: half the days go.
    PrintTimed("keep the newest half of the days",
               TimedSweep(SweepRules{root, types, last, days / 2, 0}));
    // The budget: half of what is left goes.
    const qint64 left = qint64(pictures - (days - days / 2) * 1920) * 2;
    PrintTimed("budget: half of the rest", TimedSweep(SweepRules{root, types, last, 0, left / 2}));
    return 0;
}

// ---- a skipped tick against a saved shot ----

// A window showing `picture` over the whole screen.
class PictureWindow final : public QRasterWindow {
public:
    explicit PictureWindow(QImage picture) : m_picture(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

struct TickCost {
    double wallMs = 0;
    double cpuMs = 0;
    double serverCpuMs = 0;
};

// Runs `tick` `count` times; the medians of its wall time, and the mean CPU
// of this process and of the X server (read in clock ticks, so averaged).
template <typename Tick> TickCost Measure(int count, pid_t server, Tick tick) {
    std::vector<double> wall;
    const double cpu0 = ProcessCpuMs();
    const double server0 = server ? CpuMsOf(server) : 0;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        tick(i);
        wall.push_back(MsSince(start));
    }
    TickCost cost;
    cost.wallMs = Median(wall);
    cost.cpuMs = (ProcessCpuMs() - cpu0) / count;
    cost.serverCpuMs = server ? (CpuMsOf(server) - server0) / count : 0;
    return cost;
}

int RunTick(int count) {
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const bool wlroots = QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
                         WlrScreencopyGrabber::Probe();
    const bool onScreen = x11 || wlroots;
    const QSize size = onScreen ? QGuiApplication::primaryScreen()->size() : QSize(1920, 1080);
    const QImage desktop = DesktopPicture(size);
    std::unique_ptr<PictureWindow> window;
    std::unique_ptr<ScreenGrabber> grabber;
    if (onScreen) {
        window = std::make_unique<PictureWindow>(desktop);
        window->setGeometry(QRect(QPoint(0, 0), size));
        window->showFullScreen();
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (x11)
            grabber = std::make_unique<X11ScreenGrabber>();
        else
            grabber = std::make_unique<WlrScreencopyGrabber>();
    }
    const pid_t server = x11 ? DisplayServerPid() : wlroots ? ProcessNamed("sway") : 0;
    QTemporaryDir dir;
    ShotBitmap shot;
    shot.font = QFont(QStringLiteral("DejaVu Sans"), 18);
    JpegEncoder jpeg;
    ChangeDetector detector;
    qint64 now = 0;

    auto grab = [&] {
        if (!grabber) {
            shot.image = desktop;
            return;
        }
        grabber->Grab(shot.image, false, [](const ScreenGrabber::Result& r) {
            if (!r.error.isEmpty()) {
                std::fprintf(stderr, "grab failed: %s\n", qPrintable(r.error));
                std::exit(1);
            }
        });
    };
    auto save = [&](int i) {
        shot.TextOut(10, 10, QStringLiteral("青禾快照 2026-12-13 09:00:%1 好极了！").arg(i % 60));
        jpeg.Compress(shot.image, 90);
        WriteFileAtomically(dir.filePath(QStringLiteral("%1.jpg").arg(i % 4)), jpeg.Data(),
                            jpeg.Size());
    };
    // Warm: the segment, the encoder's buffer, the saved fingerprints.
    for (int i = 0; i < 3; ++i) {
        grab();
        detector.Judge(shot.image, {}, now, 10);
        save(i);
        detector.Accept(now);
    }
    int skipped = 0;
    const TickCost skip = Measure(count, server, [&](int) {
        now += 15'000;
        grab();
        skipped += !detector.Judge(shot.image, {}, now, 1440).save();
    });
    const TickCost saved = Measure(count, server, [&](int i) {
        now += 15'000;
        grab();
        detector.Judge(shot.image, {}, now, 10);
        save(i);
        detector.Accept(now);
    });
    const TickCost grabOnly = Measure(count, server, [&](int) { grab(); });
    const TickCost judgeOnly =
        Measure(count, 0, [&](int) { detector.Judge(shot.image, {}, now, 1440); });
    std::printf("tick at %dx%d, %s, %d ticks each (%d of them skipped)\n", size.width(),
                size.height(),
                x11       ? "X11 grab (MIT-SHM)"
                : wlroots ? "wlroots screen copy (sway)"
                          : "no display: a picture in memory",
                count, skipped);
    std::printf("  %-34s %8s %8s %8s %8s\n", "", "wall", "CPU", "server", "CPU+srv");
    auto row = [](const char* what, const TickCost& c) {
        std::printf("  %-34s %8.2f %8.2f %8.2f %8.2f\n", what, c.wallMs, c.cpuMs, c.serverCpuMs,
                    c.cpuMs + c.serverCpuMs);
    };
    row("grab alone", grabOnly);
    row("comparison alone", judgeOnly);
    row("skipped tick (grab + comparison)", skip);
    row("saved shot (+ mark, encode, write)", saved);
    std::printf("  skipped / saved, CPU incl. display server: %.1f %% (wall %.1f %%)\n",
                100 * (skip.cpuMs + skip.serverCpuMs) / (saved.cpuMs + saved.serverCpuMs),
                100 * skip.wallMs / saved.wallMs);
    std::printf("RESULT skip_cpu_ms=%.3f save_cpu_ms=%.3f skip_wall_ms=%.3f save_wall_ms=%.3f\n",
                skip.cpuMs + skip.serverCpuMs, saved.cpuMs + saved.serverCpuMs, skip.wallMs,
                saved.wallMs);
    return 0;
}

} // namespace

namespace {

// ---- a replayed hour ----

// One tick of the scripted hour (tick 0..239, 15 s apart) drawn onto
// `screen`, which keeps what earlier ticks drew: the panel clock every tick,
// a caret blinking in the editor, a line typed into the editor every minute
// (minutes 0-20 and 40-60), nothing else in minutes 20-30, a video playing
// in minutes 30-40.
void DrawTick(QImage& screen, int tick, QRandomGenerator& random) {
    QPainter p(&screen);
    const int minute = tick / 4;
    const QRect editor(200, 150, 900, 700);
    if (tick == 0)
        p.fillRect(editor, QColor(250, 250, 250));
    // The panel clock, seconds shown.
    const QRect clock(screen.width() - 130, screen.height() - 30, 110, 24);
    p.fillRect(clock, QColor(30, 30, 34));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    p.drawText(clock, Qt::AlignCenter,
               QTime(9, 0).addSecs(15 * tick).toString(QStringLiteral("HH:mm:ss")));
    // A line typed every minute, while the user works.
    const bool working = minute < 20 || minute >= 40;
    const int lines = (minute < 20 ? minute : (minute >= 40 ? minute - 20 : 20)) + 1;
    const int lineY = editor.top() + 10 + ((lines - 1) % 34) * 20;
    if (working && tick % 4 == 0) {
        if ((lines - 1) % 34 == 0 && lines > 1)
            p.fillRect(editor, QColor(250, 250, 250)); // the page scrolled on
        p.setPen(QColor(20, 20, 20));
        p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        QString text;
        while (text.size() < 70)
            text += QString::number(random.generate(), 36) + QLatin1Char(' ');
        p.drawText(editor.left() + 10, lineY + 14, text.left(70));
    }
    // The caret at the line's end, on every other tick.
    const QRect caret(editor.left() + 10 + 7 * 70 + 2, lineY + 2, 2, 16);
    p.fillRect(caret, tick % 2 ? QColor(20, 20, 20) : QColor(250, 250, 250));
    // A video in one stretch.
    if (minute >= 30 && minute < 40) {
        const QRect video(1200, 200, 640, 360);
        QLinearGradient g(video.topLeft(), video.bottomRight());
        g.setColorAt(0, QColor::fromHsv((tick * 23) % 360, 200, 200));
        g.setColorAt(1, QColor::fromHsv((tick * 23 + 120) % 360, 200, 120));
        p.fillRect(video, g);
        for (int i = 0; i < 40; ++i)
            p.fillRect(QRect(video.left() + int(random.bounded(600)),
                             video.top() + int(random.bounded(320)), 40, 40),
                       QColor::fromRgb(random.generate()));
    }
}

struct HourResult {
    int pictures = 0;
    qint64 bytes = 0;
    int forced = 0;
    int changed = 0;
    std::string trace; // a character a tick: '.' skipped, 'c' changed, 'f' forced, '1' first
};

HourResult ReplayHour(bool skipping) {
    QImage screen = DesktopPicture({1920, 1080});
    QRandomGenerator random(7);
    ChangeDetector detector;
    JpegEncoder jpeg;
    ShotBitmap shot;
    shot.font = QFont(QStringLiteral("DejaVu Sans"), 18);
    HourResult result;
    for (int tick = 0; tick < 240; ++tick) {
        DrawTick(screen, tick, random);
        const qint64 now = qint64(tick) * 15'000;
        if (skipping) {
            const auto j = detector.Judge(screen, {}, now, 10);
            result.trace += ".1fc"[int(j.verdict)];
            if (!j.save())
                continue;
            result.forced += j.verdict == ChangeDetector::Verdict::Forced;
            result.changed += j.verdict == ChangeDetector::Verdict::Changed;
            detector.Accept(now);
        }
        shot.image = screen.copy();
        shot.TextOut(10, 10,
                     QStringLiteral("青禾快照 ") + QTime(9, 0).addSecs(15 * tick).toString());
        jpeg.Compress(shot.image, 90);
        ++result.pictures;
        result.bytes += qint64(jpeg.Size());
    }
    return result;
}

int RunReplay() {
    std::printf("an hour at interval 15 (240 ticks), 1920x1080, quality 90, keep every 10 min\n");
    const HourResult off = ReplayHour(false);
    const HourResult on = ReplayHour(true);
    std::printf("  skipping off: %3d pictures, %7.1f MiB\n", off.pictures,
                double(off.bytes) / (1024 * 1024));
    std::printf("  skipping on:  %3d pictures, %7.1f MiB (%d changed, %d forced, 1 first)\n",
                on.pictures, double(on.bytes) / (1024 * 1024), on.changed, on.forced);
    for (int minute = 0; minute < 60; minute += 10)
        std::printf("  minutes %2d-%2d: %s\n", minute, minute + 10,
                    on.trace.substr(std::size_t(minute) * 4, 40).c_str());
    std::printf("  written with skipping on: %.1f %% of the pictures, %.1f %% of the bytes\n",
                100.0 * on.pictures / off.pictures, 100.0 * double(on.bytes) / double(off.bytes));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto number = [&](int at, int fallback) {
        return at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    if (args.size() >= 2 && args.at(1) == QLatin1String("--sweep"))
        return RunSweep(number(1, 100'000));
    if (args.size() >= 2 && args.at(1) == QLatin1String("--tick"))
        return RunTick(number(1, 40));
    if (args.size() >= 2 && args.at(1) == QLatin1String("--replay"))
        return RunReplay();
    std::fprintf(stderr, "usage: storage_bench --sweep [N] | --tick [N] | --replay\n");
    return 2;
}
