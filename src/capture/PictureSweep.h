#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class ArchiveFiles;

// What the sweep over old pictures keeps.
struct SweepRules {
    QString root;
    // The picture types the program writes (".jpg", ".png", ".bmp"): only
    // files named by a shot's time and one of these are pictures.
    QStringList picTypeTexts;
    QDate today;
    // The days holding pictures that are kept, today counted as one of them
    // once it holds one; 0 keeps every day.
    int keepDays = 0;
    // The most the pictures may take, in bytes; 0 for no limit.
    qint64 maxBytes = 0;
};

// The pictures of one day folder.
struct DayUsage {
    QDate day;
    qint64 pictures = 0;
    qint64 bytes = 0;
};

struct SweepSummary {
    qint64 keptPictures = 0;
    qint64 keptBytes = 0;
    qint64 removedPictures = 0;
    qint64 removedBytes = 0;
    qint64 failedPictures = 0; // pictures that should have gone and stayed
    // Paths of pictures that could not be removed (at most kListedFailures
    // of them; StorageSweeper leaves out those it reported before).
    QStringList failures;
    // The day folders with pictures after the sweep, oldest first.
    QList<DayUsage> days;
    // Day folders with pictures dated after today (a clock that was set
    // ahead), oldest first, when days are kept by count: each keeps the
    // place of a most recent day until the calendar reaches it.
    QList<QDate> futureDays;
    bool rootFound = false;
    bool cancelled = false; // stopped early: the figures cover what was done

    static constexpr int kListedFailures = 100;
};

// One sweep over the picture archive below a root. It looks only at the
// folders directly under the root named as day folders (yyyy-MM-dd, a real
// date) and at the files directly in those named as pictures; it removes
// only such pictures, and then a day folder it emptied. Links, other mounts
// and everything else are left alone (ArchiveFiles sees to that).
//
// Days are counted by the folders that hold pictures, never by the
// calendar, so a clock set a year wrong, or a month without shots, keeps
// the archive: KeepDays keeps today and the keepDays - 1 most recent other
// days with pictures (the keepDays most recent others while today has none
// yet). The budget then takes pictures oldest first: the days
// before today in date order (a day in the future, after a clock was set
// back, comes after the past days and before today), within a day by time;
// today's last; and never the newest picture (the last one in that order).
// Today's folder is never removed.
//
// A picture that cannot be removed is counted and listed, and the sweep
// goes on with the next. `cancel` is looked at before every file: a cancel
// stops the sweep within one file operation.
SweepSummary SweepPictures(ArchiveFiles& files, const SweepRules& rules,
                           const std::atomic<bool>& cancel);
