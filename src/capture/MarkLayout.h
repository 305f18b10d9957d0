#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// The watermark line and where it goes on a shot.

// The nine date patterns, three time patterns and seven anchors, in list order.
const QStringList& MarkDateItems();
const QStringList& MarkTimeItems();
const QStringList& MarkPositionItems();

// prefix, then " " + date part when present, " " + time part when present,
// then always " " + suffix. Nothing is trimmed.
QString AssembleMarkText(const QString& prefix, const QString* datePart, const QString* timePart,
                         const QString& suffix);

// Halves toward zero: -7 -> -3.
constexpr int Div2(int v) { return v / 2; }

// Top-left corner of a `text` extent on a `screen`-sized shot for the anchor
// whose item text is `anchorText`, before margins; (0, 0) when it names none.
QPoint AnchorPoint(const QString& anchorText, QSize screen, QSize text);

// A screen's scale as the layout takes it: physical pixels per window pixel,
// 1 where a grabber could not tell (zero, negative or not a number).
qreal ValidScale(qreal scale);

// A margin given in the window's pixels, in pixels of a shot of a screen of
// `scale`; halves round away from zero, so a margin and its negation move
// the text by the same distance.
int ScaleMargin(int margin, qreal scale);
