#include "desktop/wayland/PrimaryScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace PrimaryScreen {

namespace {

QScreen* Primary() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

} // namespace

QRect Pixels() {
    QScreen* screen = Primary();
    if (!screen)
        return {};
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(g.topLeft(), QSize(static_cast<int>(std::lround(g.width() * ratio)),
                                    static_cast<int>(std::lround(g.height() * ratio))));
}

qreal Scale(const QSize& picture) {
    QScreen* screen = Primary();
    const int width = screen ? screen->geometry().width() : 0;
    if (width <= 0 || picture.width() <= 0)
        return 1.0;
    return qreal(picture.width()) / width;
}

QString Name() {
    QScreen* screen = Primary();
    return screen ? screen->name() : QString();
}

QRect PartOf(const QSize& picture) {
    const QRect whole(QPoint(0, 0), picture);
    QScreen* screen = Primary();
    if (!screen || QGuiApplication::screens().size() < 2)
        return whole;
    QRect desktop;
    for (QScreen* s : QGuiApplication::screens())
        desktop |= s->geometry();
    if (desktop.isEmpty())
        return whole;
    const qreal sx = qreal(picture.width()) / desktop.width();
    const qreal sy = qreal(picture.height()) / desktop.height();
    const QRect g = screen->geometry().translated(-desktop.topLeft());
    const QRect part(static_cast<int>(std::lround(g.x() * sx)),
                     static_cast<int>(std::lround(g.y() * sy)),
                     static_cast<int>(std::lround(g.width() * sx)),
                     static_cast<int>(std::lround(g.height() * sy)));
    return part.intersected(whole);
}

} // namespace PrimaryScreen
