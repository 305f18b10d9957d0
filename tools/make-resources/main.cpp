// Writes the window's pictures and the application icons:
//   make_resources <src/resources folder>
#include "ButtonFaces.h"
#include "PromptPicture.h"
#include "SmallGlyphs.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

namespace {

bool Save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QImageWriter writer(path, format);
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

bool SaveText(const QString& text, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_resources <src/resources folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "no such folder: %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    ok &= Save(DrawStartFace(128), out.filePath(QStringLiteral("start.png")), "png");
    ok &= Save(DrawStopFace(128), out.filePath(QStringLiteral("stop.png")), "png");
    ok &= Save(DrawArrow(true), out.filePath(QStringLiteral("arrow-up.png")), "png");
    ok &= Save(DrawArrow(false), out.filePath(QStringLiteral("arrow-down.png")), "png");
    ok &= Save(DrawCheckMark(), out.filePath(QStringLiteral("check.png")), "png");
    ok &= Save(DrawPromptPicture(), out.filePath(QStringLiteral("prompt.jpg")), "jpeg", 92);
    ok &= Save(DrawAppIcon(48), out.filePath(QStringLiteral("icons/snapvane-48.png")), "png");
    ok &= Save(DrawAppIcon(128), out.filePath(QStringLiteral("icons/snapvane-128.png")), "png");
    ok &= SaveText(AppIconSvg(), out.filePath(QStringLiteral("icons/snapvane.svg")));
    return ok ? 0 : 1;
}
