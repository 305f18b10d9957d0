#pragma once

#include <QDateTime>
#include <QString>

// The program's own date and time format settings.
struct FormatSettings {
    QChar dateSeparator = QLatin1Char('-');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");
};

// The settings that follow a short date and a time format: the formats
// themselves and, as separators, the first character of each that is neither
// a letter nor a blank ("-" and ":" when there is none).
FormatSettings FormatSettingsFor(const QString& shortDate, const QString& time);

// Formats a date-time by pattern, left to right:
//   yyyy          four-digit year
//   M, MM         month without / with leading zero
//   d, dd         day without / with leading zero
//   H, HH, h, hh  hour 0-23 without / with leading zero
//   m, mm         minute when the last letter before it was an hour letter,
//                 else month
//   s, ss         second
//   /  :          the date / time separator of `fs`
//   anything else stands for itself
// An empty pattern gives the short date and, unless the time of day is
// exactly midnight, a blank and the long time.
QString FormatDateTime(const QString& pattern, const QDateTime& dt, const FormatSettings& fs);

// Reads "<short date> <long time>" as written with `fs`. Throws EConvertError
// "''%s'' is not a valid date and time".
QDateTime StrToDateTime(const QString& text, const FormatSettings& fs);

// 1990-01-01 00:00:00: no shot yet. Obtained from its text form with `fs`.
QDateTime ShotTimeSentinel(const FormatSettings& fs);
