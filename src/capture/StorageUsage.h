#pragma once

#include "capture/PictureSweep.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What the pictures take and how long the room lasts, from what is on disk:
// the per-day totals of the last sweep, plus the pictures written since.
// Nothing here touches the disk, so the window may ask at any time.
//
// The present rate is the mean size of a day with pictures over the (up to)
// kRateDays most recent days with pictures before today. Days without
// pictures (a weekend, a machine switched off) do not count, as KeepDays
// does not count them either; today does not count while it is unfinished,
// unless it is the only day there is, and then no rate is given yet (a part
// of a day says little about a whole one).
class StorageUsage final {
public:
    static constexpr int kRateDays = 7;

    // The day totals of a sweep (replacing all known before).
    void Reset(const QList<DayUsage>& days);
    // A picture of `bytes` written into the folder of `day`.
    void Add(const QDate& day, qint64 bytes);

    qint64 TotalBytes() const;
    qint64 TotalPictures() const;
    // Whether the pictures take more than `maxBytes` (0: no budget).
    bool Over(qint64 maxBytes) const { return maxBytes > 0 && TotalBytes() > maxBytes; }
    // Bytes a day with pictures takes at the present rate; nothing while
    // no finished day with pictures is known.
    std::optional<double> BytesPerDay(const QDate& today) const;
    // How many days of pictures the room holds at the present rate. The
    // room is the budget when there is one, else what the pictures take now
    // plus the free space above the floor; a budget larger than that is held
    // to it. Nothing without a rate, or without a budget when the free space
    // is not known.
    std::optional<double> DaysHeld(const QDate& today, qint64 maxBytes,
                                   std::optional<quint64> freeBytes, qint64 floorBytes) const;
    // "截图共 3.2 GB，按目前速度约可保存 41 天", or "截图共 3.2 GB" without a rate.
    QString Line(const QDate& today, qint64 maxBytes, std::optional<quint64> freeBytes,
                 qint64 floorBytes) const;

    // 1024-based, as file managers on Windows show it: "812 KB", "640 MB", "3.2 GB".
    static QString SizeText(qint64 bytes);

private:
    QList<DayUsage> m_days; // by date
};
