#include "ShotChecks.h"

int RedPixels(const QImage& picture, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < picture.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90)
                ++count;
        }
    }
    return count;
}

QTime ShotTime(const QString& fileName) {
    return QTime::fromString(fileName, QStringLiteral("HH\uFF1Amm\uFF1Ass'.jpg'"));
}
