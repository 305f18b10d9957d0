#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// Text conversions of stored settings, with the messages the user sees.

// Colour value: 0x00BBGGRR for RGB colours (red in the lowest byte); system
// colours are 0xFF000000 plus their index.
using TColor = qint32;

// The integer conversion: optional leading blanks, optional sign, decimal
// digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may
// follow; 32-bit signed range. False when the text does not convert.
bool TryStrToInt(const QString& text, int& value);
// Strict integer rule: throws EConvertError "''%s'' is not a valid integer value".
// Kept word for word, doubled quotes included, as the program has always
// shown it for a bad stored number, so a user who reports or looks up the
// message finds the same text on every system.
int StrToInt(const QString& text);
// Integer reading rule of stored integers: a text longer than two characters
// beginning with "0x" (either case) is read as hexadecimal; `def` when the text
// does not convert. Kept so that hand-edited files holding such numbers
// (PicType=0x1) load as they always have.
int ReadIntegerText(const QString& text, int def);
// Lenient truth rule: a number is true unless zero; "True"/"False" in any
// letter case; else throws EConvertError "'%s' is not a valid boolean value".
// Only the start/stop state is read so (see ReadTruthSetting): stored files
// with AutoCapture=1 or TRUE have always resumed the schedule.
bool StrToBool(const QString& text);

// Colour rule: a name of the colour table (any letter case) or the strict
// integer rule. Throws EConvertError like StrToInt. All three forms are in
// stored files: the colour dialog writes a name or "$" and eight hex digits,
// the font dialog a signed decimal number.
TColor StringToColor(const QString& text);
// A table name with exactly that value, else "$" and eight upper-case hex digits.
QString ColorToString(TColor color);
// The colour to draw with. System colours map to fixed RGB values.
QColor TColorToQColor(TColor color);
TColor QColorToTColor(const QColor& color);

// Font style flags of the watermark font.
enum FontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Style rule: exactly "fsBold", "fsItalic", "fsUnderline" or "fsStrikeOut"
// (letter case included) give that flag; anything else gives 0.
int StyleFromName(const QString& text);
// The stored name: the first of bold, italic, underline, strike-out in
// `styles`, else the empty text. The key holds one name because every
// version reads exactly one: a list ("fsBold,fsItalic") would load with no
// style at all, so a bold italic font is kept as bold.
QString StyleToName(int styles);
