#include "capture/StorageUsage.h"

#include <algorithm>
#include <cmath>

void StorageUsage::Reset(const QList<DayUsage>& days) {
    m_days = days;
    std::sort(m_days.begin(), m_days.end(),
              [](const DayUsage& a, const DayUsage& b) { return a.day < b.day; });
}

void StorageUsage::Add(const QDate& day, qint64 bytes) {
    const auto at = std::lower_bound(m_days.begin(), m_days.end(), day,
                                     [](const DayUsage& d, const QDate& x) { return d.day < x; });
    if (at != m_days.end() && at->day == day) {
        ++at->pictures;
        at->bytes += bytes;
    } else {
        m_days.insert(at, DayUsage{day, 1, bytes});
    }
}

qint64 StorageUsage::TotalBytes() const {
    qint64 total = 0;
    for (const DayUsage& day : m_days)
        total += day.bytes;
    return total;
}

qint64 StorageUsage::TotalPictures() const {
    qint64 total = 0;
    for (const DayUsage& day : m_days)
        total += day.pictures;
    return total;
}

std::optional<double> StorageUsage::BytesPerDay(const QDate& today) const {
    qint64 bytes = 0;
    int days = 0;
    for (auto it = m_days.crbegin(); it != m_days.crend() && days < kRateDays; ++it) {
        // Days dated after today (a clock set back) are finished days too.
        if (it->day == today || it->pictures == 0)
            continue;
        bytes += it->bytes;
        ++days;
    }
    if (days == 0 || bytes <= 0)
        return std::nullopt;
    return double(bytes) / days;
}

std::optional<double> StorageUsage::DaysHeld(const QDate& today, qint64 maxBytes,
                                             std::optional<quint64> freeBytes,
                                             qint64 floorBytes) const {
    const std::optional<double> rate = BytesPerDay(today);
    if (!rate)
        return std::nullopt;
    std::optional<double> room;
    if (freeBytes)
        room = double(TotalBytes()) + std::max(0.0, double(*freeBytes) - double(floorBytes));
    if (maxBytes > 0)
        room = room ? std::min(*room, double(maxBytes)) : double(maxBytes);
    if (!room)
        return std::nullopt;
    return *room / *rate;
}

QString StorageUsage::Line(const QDate& today, qint64 maxBytes, std::optional<quint64> freeBytes,
                           qint64 floorBytes) const {
    QString line = QStringLiteral("截图共 ") + SizeText(TotalBytes());
    if (const auto days = DaysHeld(today, maxBytes, freeBytes, floorBytes))
        line += QStringLiteral("，按目前速度约可保存 %1 天").arg(qint64(std::floor(*days)));
    return line;
}

QString StorageUsage::SizeText(qint64 bytes) {
    constexpr double kKB = 1024.0;
    constexpr double kMB = kKB * 1024.0;
    constexpr double kGB = kMB * 1024.0;
    const double b = double(bytes);
    if (b >= kGB)
        return QString::number(b / kGB, 'f', 1) + QStringLiteral(" GB");
    if (b >= kMB)
        return QString::number(qint64(std::round(b / kMB))) + QStringLiteral(" MB");
    return QString::number(qint64(std::ceil(b / kKB))) + QStringLiteral(" KB");
}
