#pragma once

#include "settings/Conversions.h"

#include <QFont>
#include <QString>

// A font as the settings describe it: face, style flags, size in points and
// colour. Sizes are points at 96 dots per inch times a screen's scale (its
// physical pixels per window pixel), so the font covers on a shot what it
// covers in the window on that screen.
struct MarkFont {
    QString name = QStringLiteral("Tahoma");
    int styles = 0; // FontStyle flags
    int size = 8;   // points
    TColor color = 0;

    // Sized in pixels for a screen of `scale` (1 at 96 dots per inch, 2 at
    // 192): a point stays the same physical size on every screen.
    QFont ToQFont(qreal scale = 1.0) const;
    // Face, styles and size from a font chosen in a dialog (colour unchanged).
    void SetFrom(const QFont& font);
    bool operator==(const MarkFont& o) const {
        return name == o.name && styles == o.styles && size == o.size && color == o.color;
    }
    bool operator!=(const MarkFont& o) const { return !(*this == o); }
};

// Pixel height of a size in points at 96 dots per inch, rounded as the
// platform rounds it.
int PointsToPixels(int points);
// The same at `scale` times 96 dots per inch.
int PointsToPixels(int points, qreal scale);
int PixelsToPoints(int pixels);

// Substitutes for faces the program names that Linux desktops rarely have
// ("宋体", "Tahoma"), so text looks the same everywhere. Call once at start.
void InstallFontSubstitutions();
