#include "capture/MarkFont.h"

#include "capture/MarkLayout.h"

#include <QtGlobal>

namespace {

// a * b / c rounded half away from zero, as the platform's MulDiv rounds.
int MulDiv(int a, int b, int c) {
    const qint64 n = qint64(a) * b;
    qint64 q = n / c;
    const qint64 r = n % c;
    if (2 * (r < 0 ? -r : r) >= c)
        q += (n < 0) ? -1 : 1;
    return int(q);
}

} // namespace

QFont MarkFont::ToQFont(qreal scale) const {
    QFont font;
    font.setFamily(name);
    // A size stored as negative names the same height; zero would be no font.
    const int px = PointsToPixels(size < 0 ? -size : size, scale);
    font.setPixelSize(px < 1 ? 1 : px);
    font.setBold((styles & fsBold) != 0);
    font.setItalic((styles & fsItalic) != 0);
    font.setUnderline((styles & fsUnderline) != 0);
    font.setStrikeOut((styles & fsStrikeOut) != 0);
    return font;
}

void MarkFont::SetFrom(const QFont& font) {
    name = font.family();
    styles = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
             (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
    if (font.pixelSize() > 0)
        size = PixelsToPoints(font.pixelSize());
    else if (font.pointSizeF() > 0)
        size = qRound(font.pointSizeF());
}

int PointsToPixels(int points) {
    return MulDiv(points, 96, 72);
}

int PointsToPixels(int points, qreal scale) {
    // As the platform sizes a font at a screen's dots per inch, which are
    // whole numbers.
    return MulDiv(points, qRound(96 * ValidScale(scale)), 72);
}

int PixelsToPoints(int pixels) {
    return MulDiv(pixels, 72, 96);
}

void InstallFontSubstitutions() {
    // Noto Serif CJK is a Song face like "宋体", with a real bold. The
    // window's Chinese texts come from Droid Sans Fallback (its Latin ones
    // from DejaVu Sans): plain TrueType with few glyphs, where a CFF face of
    // 65,000 glyphs costs FreeType about 1 MB of tables and, in a running
    // program, several MB of the font file's pages.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"),
                                                          QStringLiteral("Droid Sans Fallback")});
}
