#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

#ifdef _WIN32
double ProcessCpuMs() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    const auto ms = [](const FILETIME& t) { // in units of 100 ns
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}
#else
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1000.0 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
}
#endif

pid_t ProcessNamed(const char* comm) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
        if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == comm)
            return pid;
    }
    return 0;
}

double CpuMsOf(pid_t pid) {
    if (pid <= 0)
        return 0;
#ifdef _WIN32
    // Under Wine a host process: its /proc through the drive that maps the
    // host's root, counted in the host's USER_HZ (100 on every Linux).
    QFile stat(QStringLiteral("Z:/proc/%1/stat").arg(pid));
    const double ticksPerSecond = 100;
#else
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
#endif
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks; the fields count from after its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / ticksPerSecond;
}

namespace {

quint32 Hash(quint32 x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Smooth value noise in 0..1 on a lattice of `cell` pixels.
double ValueNoise(int x, int y, int cell, quint32 seed) {
    const int cx = x / cell;
    const int cy = y / cell;
    const double fx = double(x % cell) / cell;
    const double fy = double(y % cell) / cell;
    auto at = [&](int i, int j) {
        return double(Hash(quint32(i) * 73856093u ^ quint32(j) * 19349663u ^ seed) & 0xFFFF) /
               65535.0;
    };
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * sx;
    const double bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * sx;
    return top + (bottom - top) * sy;
}

} // namespace

QImage DesktopPicture(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    const double scale = size.width() / 1920.0;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            double n = 0;
            double amp = 0.55;
            for (int cell :
                 {int(400 * scale), int(160 * scale), int(60 * scale), int(20 * scale)}) {
                n += amp * ValueNoise(x, y, std::max(cell, 2), quint32(cell));
                amp *= 0.5;
            }
            const double sky = double(y) / size.height();
            const int grain = int(Hash(quint32(y * size.width() + x)) % 13) - 6;
            const int r = int(40 + 150 * n * (1 - sky) + 60 * sky) + grain;
            const int g = int(70 + 120 * n + 30 * std::sin(x / (90.0 * scale))) + grain;
            const int b = int(110 + 120 * (1 - n) * (1 - 0.5 * sky)) + grain;
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto s = [scale](double v) { return int(v * scale); };
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(s(13));
    p.setFont(font);

    // Icons down the left edge.
    for (int i = 0; i < 8; ++i) {
        const QRect icon(s(24), s(24 + i * 96), s(48), s(48));
        QLinearGradient grad(icon.topLeft(), icon.bottomRight());
        grad.setColorAt(0, QColor::fromHsv((i * 47) % 360, 160, 230));
        grad.setColorAt(1, QColor::fromHsv((i * 47 + 40) % 360, 220, 120));
        p.setBrush(grad);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(icon, s(8), s(8));
        p.setPen(Qt::white);
        p.drawText(QRect(s(8), s(76 + i * 96), s(80), s(20)), Qt::AlignCenter,
                   QStringLiteral("文件 %1.txt").arg(i + 1));
    }

    // Two windows: a text editor and a picture viewer.
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog; 截屏 watermark 2015-12-22 09:05:03. "
        "int main(int argc, char** argv) { return run(argc, argv); } ");
    const QRect editor(s(160), s(90), s(980), s(760));
    p.fillRect(editor, QColor(250, 250, 248));
    p.fillRect(QRect(editor.topLeft(), QSize(editor.width(), s(32))), QColor(52, 61, 80));
    p.setPen(Qt::white);
    p.drawText(editor.adjusted(s(12), 0, 0, 0).topLeft() + QPoint(0, s(21)),
               QStringLiteral("notes.txt — Editor"));
    for (int line = 0; line < 44; ++line) {
        p.setPen(line % 7 == 0 ? QColor(160, 40, 40) : QColor(30, 30, 30));
        const int start = (line * 17) % int(words.size() / 2);
        p.drawText(editor.left() + s(14), editor.top() + s(56 + line * 16),
                   words.mid(start) + words.left(start));
    }
    const QRect viewer(s(1000), s(300), s(820), s(600));
    p.fillRect(viewer, QColor(32, 32, 36));
    p.fillRect(QRect(viewer.topLeft(), QSize(viewer.width(), s(32))), QColor(70, 70, 78));
    p.setPen(Qt::white);
    p.drawText(viewer.topLeft() + QPoint(s(12), s(21)), QStringLiteral("IMG_2015.jpg"));
    const QRect photo = viewer.adjusted(s(16), s(48), -s(16), -s(16));
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            const double n = ValueNoise(x, y, s(50), 7) * 0.7 + ValueNoise(x, y, s(9), 9) * 0.3;
            const double h = double(y - photo.top()) / photo.height();
            row[x] = qRgb(int(200 * n + 40 * h), int(150 * n + 60 * (1 - h)), int(90 + 100 * h));
        }
    }

    // The task bar.
    const QRect bar(0, size.height() - s(40), size.width(), s(40));
    p.fillRect(bar, QColor(24, 26, 30, 235));
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(s(8 + i * 180), bar.top() + s(6), s(170), s(28)),
                   i == 1 ? QColor(70, 90, 130) : QColor(48, 50, 58));
    p.setPen(QColor(220, 220, 220));
    p.drawText(bar.adjusted(0, 0, -s(16), 0), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("09:05"));
    return img;
}
