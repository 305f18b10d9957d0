#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QString>

#include <array>

class QLabel;
class QPaintEvent;

// Paints a label's numeral from an image of each character, made the first
// time it is needed. Qt draws glyphs larger than 64 px from their outlines on
// every paint; a numeral that changes each second would pay for that each
// time. Texts of other characters, and labels in states the images do not
// cover, are left to the label's own painting.
class NumeralPainter final : public QObject {
    Q_OBJECT

public:
    // Watches `label` and lives as long as it does.
    explicit NumeralPainter(QLabel* label);

    // Sets the label's text. When the label has a painter that has painted
    // it and the new text has as many characters, only the characters that
    // change are repainted, not the whole box (nor what it overlaps).
    static void SetText(QLabel* label, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Glyph {
        bool made = false;
        qreal advance = 0;
        QImage image;  // the character's ink in the text colour, cropped
        QPoint offset; // from the character's cell, in device pixels
    };

    // Whether `text` on the label in its present state is painted from images.
    bool Handles(const QString& text) const;
    bool Paint(QPaintEvent* event);
    // Where the ink of `from` and `to` differs, in the label's coordinates;
    // empty when that cannot be told from the images made so far.
    QRegion ChangedRegion(const QString& from, const QString& to);
    // Drops the images when anything they were made with has changed.
    void MatchImages(const QColor& colour, int height, qreal ratio);
    const Glyph& GlyphFor(int index, QChar c);

    QLabel* m_label;
    // What the images were made with; a change of any remakes them.
    QFont m_font;
    QColor m_colour;
    Qt::Alignment m_alignment;
    int m_height = -1;
    qreal m_ratio = 0;
    std::array<Glyph, 11> m_glyphs; // "0" to "9" and "-"
};
