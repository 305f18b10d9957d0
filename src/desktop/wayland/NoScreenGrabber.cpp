#include "desktop/wayland/NoScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>

QRect NoScreenGrabber::PrimaryRect() {
    // Qt's idea of the screen, for the watermark's preview; in device pixels.
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return {};
    const QRect r = screen->geometry();
    return {r.topLeft(), r.size() * screen->devicePixelRatio()};
}

void NoScreenGrabber::Grab(QImage&, bool, Done done) {
    Result result;
    result.error = QStringLiteral("截取屏幕失败: 此桌面上没有可用的截屏方式");
    done(result);
}
