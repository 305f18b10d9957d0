#include "settings/Conversions.h"

#include "common/AppError.h"

#include <array>
#include <cstdint>

namespace {

struct ColorName {
    const char* name;
    TColor value;
};

constexpr TColor sysColor(std::uint32_t index) {
    return static_cast<TColor>(0xFF000000u | index);
}

// Names and values as the colour dialogs and the settings file know them.
const std::array<ColorName, 52> kColorNames = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", sysColor(0)},
    {"clBackground", sysColor(1)},
    {"clActiveCaption", sysColor(2)},
    {"clInactiveCaption", sysColor(3)},
    {"clMenu", sysColor(4)},
    {"clWindow", sysColor(5)},
    {"clWindowFrame", sysColor(6)},
    {"clMenuText", sysColor(7)},
    {"clWindowText", sysColor(8)},
    {"clCaptionText", sysColor(9)},
    {"clActiveBorder", sysColor(10)},
    {"clInactiveBorder", sysColor(11)},
    {"clAppWorkSpace", sysColor(12)},
    {"clHighlight", sysColor(13)},
    {"clHighlightText", sysColor(14)},
    {"clBtnFace", sysColor(15)},
    {"clBtnShadow", sysColor(16)},
    {"clGrayText", sysColor(17)},
    {"clBtnText", sysColor(18)},
    {"clInactiveCaptionText", sysColor(19)},
    {"clBtnHighlight", sysColor(20)},
    {"cl3DDkShadow", sysColor(21)},
    {"cl3DLight", sysColor(22)},
    {"clInfoText", sysColor(23)},
    {"clInfoBk", sysColor(24)},
    {"clHotLight", sysColor(26)},
    {"clGradientActiveCaption", sysColor(27)},
    {"clGradientInactiveCaption", sysColor(28)},
    {"clMenuHighlight", sysColor(29)},
    {"clMenuBar", sysColor(30)},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
}};

// System colours as a default Windows 10 scheme shows them, by index, as
// 0xRRGGBB. Index 25 is unused there and stays black.
const std::array<QRgb, 31> kSystemRgb = {{
    0xC8C8C8, // scroll bar
    0x000000, // background
    0x99B4D1, // active caption
    0xBFCDDB, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xF4F7FC, // inactive border
    0xABABAB, // application workspace
    0x0078D7, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xFFFFE1, // info background
    0x000000, // (unused)
    0x0066CC, // hot light
    0xB9D1EA, // gradient active caption
    0xD7E4F2, // gradient inactive caption
    0x3399FF, // menu highlight
    0xF0F0F0, // menu bar
}};

constexpr TColor kClNone = 0x1FFFFFFF;
constexpr TColor kClDefault = 0x20000000;

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A decimal number as the truth rule understands it: blanks, sign, digits
// with an optional fraction and exponent. Hexadecimal does not count.
bool readsAsDecimalNumber(const QString& text, bool& nonZero) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool anyDigit = false;
    nonZero = false;
    for (; i < n && isAsciiDigit(text.at(i)); ++i) {
        anyDigit = true;
        nonZero = nonZero || text.at(i) != QLatin1Char('0');
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        for (++i; i < n && isAsciiDigit(text.at(i)); ++i) {
            anyDigit = true;
            nonZero = nonZero || text.at(i) != QLatin1Char('0');
        }
    }
    if (!anyDigit)
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        const qsizetype expStart = i;
        while (i < n && isAsciiDigit(text.at(i)))
            ++i;
        if (i == expStart)
            return false;
    }
    return i == n;
}

} // namespace

bool TryStrToInt(const QString& text, int& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }

    bool hex = false;
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') ||
                  text.at(i) == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return false;

    // Hexadecimal takes the full 32 bits, so $FFFFFFFF is -1: the colour
    // dialog stores system colours (top byte set) that way. Decimal keeps to
    // the signed range.
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    for (; i < n; ++i) {
        const int digit = hex ? hexDigitValue(text.at(i))
                              : (isAsciiDigit(text.at(i)) ? text.at(i).unicode() - u'0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16u : 10u) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return false;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    value = static_cast<int>(bits);
    return true;
}

int StrToInt(const QString& text) {
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("''") + text +
                            QStringLiteral("'' is not a valid integer value"));
    return value;
}

int ReadIntegerText(const QString& text, int def) {
    QString t = text;
    if (t.size() > 2 && t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = QLatin1Char('$') + t.mid(2);
    int value = 0;
    return TryStrToInt(t, value) ? value : def;
}

bool StrToBool(const QString& text) {
    bool nonZero = false;
    if (readsAsDecimalNumber(text, nonZero))
        return nonZero;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    throw EConvertError(QLatin1Char('\'') + text +
                        QStringLiteral("' is not a valid boolean value"));
}

TColor StringToColor(const QString& text) {
    for (const ColorName& entry : kColorNames) {
        if (text.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return StrToInt(text);
}

QString ColorToString(TColor color) {
    for (const ColorName& entry : kColorNames) {
        if (entry.value == color)
            return QLatin1String(entry.name);
    }
    return QLatin1Char('$') + QStringLiteral("%1")
                                  .arg(static_cast<std::uint32_t>(color), 8, 16, QLatin1Char('0'))
                                  .toUpper();
}

QColor TColorToQColor(TColor color) {
    const auto bits = static_cast<std::uint32_t>(color);
    if (color == kClNone || color == kClDefault)
        return QColor(Qt::black);
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const std::uint32_t index = bits & 0xFFu;
        return QColor(index < kSystemRgb.size() ? kSystemRgb[index] : 0x000000u);
    }
    // The low three bytes are blue, green, red from the top down.
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

TColor QColorToTColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(static_cast<std::uint32_t>(rgb.red()) |
                               static_cast<std::uint32_t>(rgb.green()) << 8 |
                               static_cast<std::uint32_t>(rgb.blue()) << 16);
}

int StyleFromName(const QString& text) {
    if (text == QLatin1String("fsBold"))
        return fsBold;
    if (text == QLatin1String("fsItalic"))
        return fsItalic;
    if (text == QLatin1String("fsUnderline"))
        return fsUnderline;
    if (text == QLatin1String("fsStrikeOut"))
        return fsStrikeOut;
    return 0;
}

QString StyleToName(int styles) {
    if (styles & fsBold)
        return QStringLiteral("fsBold");
    if (styles & fsItalic)
        return QStringLiteral("fsItalic");
    if (styles & fsUnderline)
        return QStringLiteral("fsUnderline");
    if (styles & fsStrikeOut)
        return QStringLiteral("fsStrikeOut");
    return QString();
}
