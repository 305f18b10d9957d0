#pragma once

#include "settings/Conversions.h"

#include <QFont>
#include <QString>

// A font as the settings describe it: face, style flags, size in points and
// colour. Sizes are points at 96 dots per inch, so the same font covers the
// same pixels on the screen and on a shot.
struct MarkFont {
    QString name = QStringLiteral("Tahoma");
    int styles = 0; // FontStyle flags
    int size = 8;   // points
    TColor color = 0;

    QFont ToQFont() const;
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
int PixelsToPoints(int pixels);

// Substitutes for faces the program names that Linux desktops rarely have
// ("宋体", "Tahoma"), so text looks the same everywhere. Call once at start.
void InstallFontSubstitutions();
