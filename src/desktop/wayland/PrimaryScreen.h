#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// What Qt knows of the primary screen, for grabbers that ask the compositor
// for pictures rather than reading the screen themselves.
namespace PrimaryScreen {

// The primary screen in pixels (its logical geometry scaled by its device
// pixel ratio); empty without a GUI application or a screen.
QRect Pixels();
// Physical pixels per window pixel of the primary screen, found from a
// `picture` of it in physical pixels: its width against the screen's width
// in window pixels. Exact also where the desktop scales by a fraction, which
// Qt's own ratio rounds up to a whole number. 1 when nothing is known.
qreal Scale(const QSize& picture);
// The output's name as the compositor gives it; empty when unknown.
QString Name();
// The primary screen's part of a picture of the whole desktop: the picture
// is taken to span the bounding rectangle of all screens. The whole picture
// when there is one screen or nothing is known.
QRect PartOf(const QSize& picture);
// Physical pixels per window pixel of a `picture` of the whole desktop: its
// width against the width of all screens together. 1 when nothing is known.
qreal DesktopScale(const QSize& picture);
// The same for a `picture` of one screen not known in advance: the ratio to
// the screen whose shape it has, the nearest to that screen's own ratio.
qreal ScaleOfSome(const QSize& picture);
// Whether there is more than one screen to choose from.
bool Several();

} // namespace PrimaryScreen
