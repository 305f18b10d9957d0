#include "capture/DateTimeFormat.h"

#include "common/AppError.h"

#include <QDate>
#include <QTime>

namespace {

void AppendNumber(QString& out, int value, int digits) {
    out += QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

void AppendPattern(QString& out, const QString& pattern, const QDateTime& dt,
                   const FormatSettings& fs) {
    const QDate date = dt.date();
    const QTime time = dt.time();
    // The letter that decides whether a run of "m" is minutes or month; only
    // letters count, so "HH时mm" still reads minutes.
    QChar lastLetter;
    int i = 0;
    const int n = int(pattern.size());
    while (i < n) {
        const QChar c = pattern.at(i);
        int run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        const int wide = run >= 2 ? 2 : 1;
        switch (c.unicode()) {
        case u'y':
            if (run <= 2)
                AppendNumber(out, date.year() % 100, 2);
            else
                AppendNumber(out, date.year(), 4);
            break;
        case u'M':
            AppendNumber(out, date.month(), wide);
            break;
        case u'd':
            AppendNumber(out, date.day(), wide);
            break;
        case u'H':
        case u'h':
            AppendNumber(out, time.hour(), wide);
            break;
        case u'm':
            if (lastLetter == QLatin1Char('H') || lastLetter == QLatin1Char('h'))
                AppendNumber(out, time.minute(), wide);
            else
                AppendNumber(out, date.month(), wide);
            break;
        case u's':
            AppendNumber(out, time.second(), wide);
            break;
        case u'/':
            for (int k = 0; k < run; ++k)
                out += fs.dateSeparator;
            break;
        case u':':
            for (int k = 0; k < run; ++k)
                out += fs.timeSeparator;
            break;
        default:
            out += pattern.mid(i, run);
            break;
        }
        if (IsAsciiLetter(c))
            lastLetter = c;
        i += run;
    }
}

// Reads an unsigned decimal field; false on anything but digits.
bool ReadField(const QString& text, int& value) {
    if (text.isEmpty() || text.size() > 9)
        return false;
    value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

enum class DateOrder { MDY, DMY, YMD };

// The field order is that of the first day, month or year letter of the short
// date format.
DateOrder OrderOf(const QString& shortDateFormat) {
    for (const QChar c : shortDateFormat) {
        switch (c.toUpper().unicode()) {
        case u'Y':
            return DateOrder::YMD;
        case u'M':
            return DateOrder::MDY;
        case u'D':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

bool ParseDate(const QString& text, const FormatSettings& fs, QDate& date) {
    const QStringList parts = text.split(fs.dateSeparator);
    if (parts.size() != 3)
        return false;
    int f[3];
    for (int k = 0; k < 3; ++k) {
        if (!ReadField(parts.at(k), f[k]))
            return false;
    }
    int y = 0, m = 0, d = 0;
    int yearDigits = 0;
    switch (OrderOf(fs.shortDateFormat)) {
    case DateOrder::YMD:
        y = f[0], m = f[1], d = f[2];
        yearDigits = int(parts.at(0).size());
        break;
    case DateOrder::DMY:
        d = f[0], m = f[1], y = f[2];
        yearDigits = int(parts.at(2).size());
        break;
    case DateOrder::MDY:
        m = f[0], d = f[1], y = f[2];
        yearDigits = int(parts.at(2).size());
        break;
    }
    // A year of one or two digits lies in the current century.
    if (yearDigits <= 2)
        y += QDate::currentDate().year() / 100 * 100;
    if (y < 1 || y > 9999)
        return false;
    date = QDate(y, m, d);
    return date.isValid();
}

bool ParseTime(const QString& text, const FormatSettings& fs, QTime& time) {
    QString rest = text;
    int ms = 0;
    const qsizetype dot =
        fs.timeSeparator == QLatin1Char('.') ? -1 : rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString frac = rest.mid(dot + 1);
        if (frac.size() > 3 || !ReadField(frac, ms))
            return false;
        ms = ms * (frac.size() == 1 ? 100 : frac.size() == 2 ? 10 : 1);
        rest.truncate(dot);
    }
    const QStringList parts = rest.split(fs.timeSeparator);
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    int f[3] = {0, 0, 0};
    for (int k = 0; k < int(parts.size()); ++k) {
        if (!ReadField(parts.at(k), f[k]))
            return false;
    }
    if (f[0] > 23 || f[1] > 59 || f[2] > 59)
        return false;
    time = QTime(f[0], f[1], f[2], ms);
    return time.isValid();
}

} // namespace

QString FormatDateTime(const QString& pattern, const QDateTime& dt, const FormatSettings& fs) {
    QString out;
    if (pattern.isEmpty()) {
        AppendPattern(out, fs.shortDateFormat, dt, fs);
        if (dt.time() != QTime(0, 0)) {
            out += QLatin1Char(' ');
            AppendPattern(out, fs.longTimeFormat, dt, fs);
        }
        return out;
    }
    AppendPattern(out, pattern, dt, fs);
    return out;
}

QDateTime StrToDateTime(const QString& text, const FormatSettings& fs) {
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    const QString timePart = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();
    QDate date;
    QTime time(0, 0);
    if (!ParseDate(datePart, fs, date) || (!timePart.isEmpty() && !ParseTime(timePart, fs, time)))
        throw EConvertError(QStringLiteral("''%1'' is not a valid date and time").arg(text));
    return QDateTime(date, time);
}

FormatSettings FormatSettingsFor(const QString& shortDate, const QString& time) {
    auto firstSeparator = [](const QString& fmt, QChar fallback) {
        for (QChar c : fmt)
            if (!c.isLetter() && !c.isSpace())
                return c;
        return fallback;
    };
    FormatSettings fs;
    fs.shortDateFormat = shortDate;
    fs.longTimeFormat = time;
    fs.dateSeparator = firstSeparator(shortDate, fs.dateSeparator);
    fs.timeSeparator = firstSeparator(time, fs.timeSeparator);
    return fs;
}

QDateTime ShotTimeSentinel(const FormatSettings& fs) {
    return StrToDateTime(QStringLiteral("1990-01-01 00:00:00"), fs);
}
