#include "SmallGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kGlyph(0x99, 0x89, 0x89);

} // namespace

QImage DrawArrow(bool up) {
    // 7 x 4 pixels of arrow in a 9 x 6 box; odd widths keep the tip on a
    // pixel centre.
    QImage image(9, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    const QPolygonF down{QPointF(0.5, 1.0), QPointF(8.5, 1.0), QPointF(4.5, 5.0)};
    const QPolygonF upward{QPointF(0.5, 5.0), QPointF(8.5, 5.0), QPointF(4.5, 1.0)};
    p.drawPolygon(up ? upward : down);
    return image;
}

QImage DrawCheckMark() {
    QImage image(13, 13, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(2.5, 6.8);
    tick.lineTo(5.2, 9.5);
    tick.lineTo(10.5, 3.2);
    p.setPen(QPen(QColor(0xC4, 0xB4, 0xB4), 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return image;
}
