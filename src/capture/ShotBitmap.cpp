#include "capture/ShotBitmap.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Before the first shot there is no picture to measure on; a 96-dpi one
// stands in (the watermark font is sized in pixels, so the result is the same).
QImage MeasuringImage() {
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = 3780; // 96 dpi
    probe.setDotsPerMeterX(dotsPerMeter);
    probe.setDotsPerMeterY(dotsPerMeter);
    return probe;
}

} // namespace

QSize TextExtentOf(const QFont& font, const QString& text) {
    const QImage probe = MeasuringImage();
    const QFontMetrics fm(font, &probe);
    return {fm.horizontalAdvance(text), fm.height()};
}

QSize ShotBitmap::TextExtent(const QString& text) const {
    if (image.isNull())
        return TextExtentOf(font, text);
    const QFontMetrics fm(font, &image);
    return {fm.horizontalAdvance(text), fm.height()};
}

void ShotBitmap::TextOut(int x, int y, const QString& text) {
    if (image.isNull() || text.isEmpty())
        return;
    // The painter works on the pixels in place: `image` is not shared, so
    // beginning to paint does not copy memory that the grabber owns.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int ascent = painter.fontMetrics().ascent();
    painter.drawText(QPoint(x, y + ascent), text);
}
