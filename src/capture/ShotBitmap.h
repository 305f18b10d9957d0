#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

// The picture of the shot in progress and its drawing canvas. One object
// serves every shot.
class ShotBitmap final {
public:
    QImage image;
    // Canvas settings, prepared by the watermark layout before every shot.
    QFont font;
    QColor color = Qt::red;

    // Extent of one line of `text` in the canvas font, on this picture.
    QSize TextExtent(const QString& text) const;
    // Draws one line of text, glyphs only, top-left corner at (x, y);
    // whatever falls outside the picture is clipped.
    void TextOut(int x, int y, const QString& text);
};

// Extent of one line of `text` in `font` (sized in pixels) wherever it is
// drawn: in the window, where the preview shows the watermark.
QSize TextExtentOf(const QFont& font, const QString& text);
