#pragma once

#include "capture/DateTimeFormat.h"
#include "capture/MarkFont.h"
#include "common/ScreenChoice.h"

#include <QDateTime>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

// The watermark of one shot as it was set when the shot was asked for.
struct MarkOrder {
    QString prefix;
    QString suffix;
    std::optional<QString> datePattern; // a date part, in this pattern
    std::optional<QString> timePattern; // a time part, in this pattern
    FormatSettings formats;
    MarkFont font;
    QString anchor; // the position's item text; no item: top left
    int horMargin = 0;
    int verMargin = 0;

    // The line for a shot stamped `stamp` while the clock read `clock`: the
    // time part is the stamp's, the date part the clock's.
    QString Text(const QDateTime& stamp, const QDateTime& clock) const;
    // Top-left corner of a line of extent `text` on a `screen`-sized shot,
    // margins added (unclamped). The margins are the window's pixels, scaled
    // to a screen of `scale` physical pixels per window pixel.
    QPoint Place(QSize screen, QSize text, qreal scale = 1.0) const;
};

// Everything one picture needs, fixed when it is asked for: nothing of it is
// read from the window when the screen arrives.
struct ShotOrder {
    QDateTime stamp; // the picture's name and the watermark's time
    QDateTime clock; // the clock when asked: the watermark's date, the day folder
    QString root;
    QString picType;
    QString quality; // the quality field's text, read when the picture is encoded
    bool includePointer = false;
    ScreenChoice screens = ScreenChoice::Primary; // what the picture shows
    MarkOrder mark;

    QString DayFolder() const;
    QString FileName() const;
    QString MarkText() const { return mark.Text(stamp, clock); }
    // The screen was read at `readAt`, well after the shot was asked for:
    // the picture says when its screen was read, not when it was asked for.
    void Restamp(const QDateTime& readAt) {
        stamp = readAt;
        clock = readAt;
    }
};
