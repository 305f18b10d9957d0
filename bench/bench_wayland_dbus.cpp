// Per-shot wall time of the Wayland grabs that go through the session bus:
// the Screenshot portal and, on KDE, KWin's ScreenShot2. Run inside a
// desktop: scripts/with-wayland sway|kde|gnome build/bench/bench_wayland_dbus [shots]
// (on GNOME with SNAPVANE_GNOME_ALLOW_SCREENSHOT=1 before it). For KWin the
// program writes the desktop entry that lets it in, and removes it after.

#include "desktop/wayland/KWinScreenShot2Grabber.h"
#include "desktop/wayland/PortalScreenshotGrabber.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// Takes `shots` pictures one after another, each waited for; prints the
// spread of the wall times in milliseconds. False when a shot failed.
bool Measure(const char* name, ScreenGrabber& grabber, int shots, bool pointer) {
    QTextStream out(stdout);
    QImage picture;
    std::vector<double> ms;
    for (int i = 0; i < shots; ++i) {
        bool finished = false;
        QString error;
        QElapsedTimer timer;
        timer.start();
        // A plain event loop, as the program's: QTest's waits sleep between
        // rounds of events.
        QEventLoop loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        grabber.Grab(picture, pointer, [&](const ScreenGrabber::Result& r) {
            finished = true;
            error = r.error;
            loop.quit();
        });
        if (!finished)
            loop.exec();
        if (!finished || !error.isEmpty()) {
            out << name << ": shot " << i + 1 << " failed: " << error << Qt::endl;
            return false;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    out << name << " " << picture.width() << "x" << picture.height() << ", " << shots
        << " shots: min " << ms.front() << " ms, median " << ms[ms.size() / 2] << " ms, max "
        << ms.back() << " ms" << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int shots = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    bool ok = true;

    PortalScreenshotGrabber portal;
    ok &= Measure("Screenshot portal", portal, shots, false);

    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"))) {
        const QString entry =
            QDir::homePath() + QStringLiteral("/.local/share/applications/snapvane-bench.desktop");
        QDir().mkpath(QFileInfo(entry).absolutePath());
        QFile f(entry);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(
                "[Desktop Entry]\nType=Application\nName=bench\nExec=" +
                QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath().toUtf8() +
                "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
            f.close();
        }
        KWinScreenShot2Grabber kwin;
        // KWin reads the entry live, after a moment.
        bool works = false;
        for (int tries = 0; tries < 20 && !works; ++tries) {
            bool answered = false;
            kwin.Probe([&](KWinScreenShot2Grabber::Availability a, const QString&) {
                answered = true;
                works = a == KWinScreenShot2Grabber::Availability::Works;
            });
            if (!QTest::qWaitFor([&] { return answered; }, 30000))
                break;
            if (!works)
                QTest::qWait(250);
        }
        ok &= Measure("KWin ScreenShot2", kwin, shots, false);
        ok &= Measure("KWin ScreenShot2 with pointer", kwin, shots, true);
        QFile::remove(entry);
    }
    return ok ? 0 : 1;
}
