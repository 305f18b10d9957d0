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

namespace {

// Every screen together, in window pixels.
QRect Desktop() {
    QRect desktop;
    for (QScreen* s : QGuiApplication::screens())
        desktop |= s->geometry();
    return desktop;
}

} // namespace

qreal ScaleOfSome(const QSize& picture) {
    qreal best = Scale(picture);
    qreal bestMiss = -1;
    if (!Primary() || picture.isEmpty())
        return best;
    for (QScreen* s : QGuiApplication::screens()) {
        const QSize g = s->geometry().size();
        if (g.isEmpty())
            continue;
        const qreal sx = qreal(picture.width()) / g.width();
        const qreal sy = qreal(picture.height()) / g.height();
        if (std::abs(sx - sy) > 0.01)
            continue;
        const qreal miss = std::abs(sx - s->devicePixelRatio());
        if (bestMiss < 0 || miss < bestMiss) {
            best = sx;
            bestMiss = miss;
        }
    }
    return best;
}

bool Several() {
    return Primary() && QGuiApplication::screens().size() > 1;
}

qreal DesktopScale(const QSize& picture) {
    const int width = Primary() ? Desktop().width() : 0;
    if (width <= 0 || picture.width() <= 0)
        return 1.0;
    return qreal(picture.width()) / width;
}

QRect PartOf(const QSize& picture) {
    const QRect whole(QPoint(0, 0), picture);
    QScreen* screen = Primary();
    if (!screen || !Several())
        return whole;
    const QRect desktop = Desktop();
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
