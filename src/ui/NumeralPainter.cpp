#include "ui/NumeralPainter.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// The characters a countdown shows; anything else is left to the label.
int IndexOf(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c == QLatin1Char('-'))
        return 10;
    return -1;
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect InkBox(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

NumeralPainter::NumeralPainter(QLabel* label) : QObject(label), m_label(label) {
    label->installEventFilter(this);
}

bool NumeralPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_label && event->type() == QEvent::Paint)
        return Paint(static_cast<QPaintEvent*>(event));
    return false;
}

void NumeralPainter::MatchImages(const QColor& colour, int height, qreal ratio) {
    if (m_font == m_label->font() && m_colour == colour && m_alignment == m_label->alignment() &&
        m_height == height && m_ratio == ratio)
        return;
    m_font = m_label->font();
    m_colour = colour;
    m_alignment = m_label->alignment();
    m_height = height;
    m_ratio = ratio;
    m_glyphs = {};
}

const NumeralPainter::Glyph& NumeralPainter::GlyphFor(int index, QChar c) {
    Glyph& glyph = m_glyphs[std::size_t(index)];
    if (glyph.made)
        return glyph;
    glyph.made = true;
    // The character alone, drawn the way the label draws its text: in a cell
    // as high as the label, with the label's vertical alignment. Side
    // bearings may reach past the advance, so the cell has room around it.
    // Measuring a glyph this large loads its outline too, so the advance is
    // kept with the image.
    glyph.advance = QFontMetricsF(m_font, m_label).horizontalAdvance(c);
    const int height = m_height;
    const qreal ratio = m_ratio;
    const int pad = height;
    const int width = int(std::ceil(glyph.advance)) + 2 * pad;
    QImage cell(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
    cell.setDevicePixelRatio(ratio);
    // The label's resolution, so that a size in points comes out the same.
    cell.setDotsPerMeterX(qRound(m_label->logicalDpiX() / 0.0254));
    cell.setDotsPerMeterY(qRound(m_label->logicalDpiY() / 0.0254));
    cell.fill(Qt::transparent);
    {
        QPainter p(&cell);
        p.setFont(m_font);
        p.setPen(m_colour);
        const int vertical = int(m_alignment & Qt::AlignVertical_Mask);
        p.drawText(QRect(pad, 0, width - pad, height),
                   vertical | Qt::AlignLeft | Qt::TextForceLeftToRight, QString(c));
    }
    const QRect ink = InkBox(cell);
    if (ink.isEmpty())
        return glyph;
    glyph.image = cell.copy(ink);
    glyph.image.setDevicePixelRatio(ratio);
    glyph.offset = ink.topLeft() - QPoint(qRound(pad * ratio), 0);
    return glyph;
}

bool NumeralPainter::Handles(const QString& text) const {
    // Left-aligned plain text on a frameless, enabled label: what the
    // countdown numeral is. Any other case paints as usual.
    if (text.isEmpty() || !m_label->isEnabled() || m_label->frameWidth() != 0 ||
        m_label->margin() != 0 || m_label->indent() > 0 || m_label->wordWrap() ||
        m_label->layoutDirection() != Qt::LeftToRight ||
        (m_label->alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
        return false;
    for (QChar c : text)
        if (IndexOf(c) < 0)
            return false;
    return true;
}

bool NumeralPainter::Paint(QPaintEvent*) {
    const QString text = m_label->text();
    if (!Handles(text))
        return false;

    const QPalette::ColorGroup group =
        m_label->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor colour = m_label->palette().color(group, m_label->foregroundRole());
    const QRect cr = m_label->contentsRect();
    const qreal ratio = m_label->devicePixelRatioF();
    MatchImages(colour, cr.height(), ratio);

    QPainter painter(m_label);
    qreal pen = cr.left();
    for (QChar c : text) {
        const Glyph& glyph = GlyphFor(IndexOf(c), c);
        if (!glyph.image.isNull())
            painter.drawImage(
                QPointF(pen + glyph.offset.x() / ratio, cr.top() + glyph.offset.y() / ratio),
                glyph.image);
        pen += glyph.advance;
    }
    return true;
}

QRegion NumeralPainter::ChangedRegion(const QString& from, const QString& to) {
    // Only with the images of the present look: a change of font, colour or
    // size repaints everything anyway.
    if (from.size() != to.size() || !Handles(from) || !Handles(to) || m_font != m_label->font() ||
        m_alignment != m_label->alignment() || m_height != m_label->contentsRect().height() ||
        m_ratio != m_label->devicePixelRatioF())
        return {};
    const QRect cr = m_label->contentsRect();
    const auto inkRect = [&](const Glyph& glyph, qreal pen) {
        return QRectF(pen + glyph.offset.x() / m_ratio, cr.top() + glyph.offset.y() / m_ratio,
                      glyph.image.width() / m_ratio, glyph.image.height() / m_ratio)
            .toAlignedRect();
    };
    QRegion changed;
    qreal penFrom = cr.left();
    qreal penTo = cr.left();
    for (qsizetype i = 0; i < from.size(); ++i) {
        const Glyph& a = GlyphFor(IndexOf(from.at(i)), from.at(i));
        const Glyph& b = GlyphFor(IndexOf(to.at(i)), to.at(i));
        if (from.at(i) != to.at(i) || penFrom != penTo) {
            if (!a.image.isNull())
                changed += inkRect(a, penFrom);
            if (!b.image.isNull())
                changed += inkRect(b, penTo);
        }
        penFrom += a.advance;
        penTo += b.advance;
    }
    return changed;
}

void NumeralPainter::SetText(QLabel* label, const QString& text) {
    const QString from = label->text();
    auto* painter = label->findChild<NumeralPainter*>(QString(), Qt::FindDirectChildrenOnly);
    const QRegion changed = painter && label->isVisible() && from != text
                                ? painter->ChangedRegion(from, text)
                                : QRegion();
    if (changed.isEmpty()) {
        label->setText(text);
        return;
    }
    // QLabel repaints its whole box on a new text; here only the changed
    // characters are, so controls the box overlaps are left alone.
    const bool disabled = label->testAttribute(Qt::WA_UpdatesDisabled);
    label->setAttribute(Qt::WA_UpdatesDisabled, true);
    label->setText(text);
    label->setAttribute(Qt::WA_UpdatesDisabled, disabled);
    label->update(changed);
}
