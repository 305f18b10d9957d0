#include "capture/PictureSweep.h"

#include "capture/ShotFiles.h"
#include "common/ArchiveFiles.h"

#include <algorithm>
#include <vector>

namespace {

struct Day {
    QDate date;
    QString name;
    qint64 pictures = 0;
    qint64 bytes = 0;
};

class Sweep final {
public:
    Sweep(ArchiveFiles& files, const SweepRules& rules, const std::atomic<bool>& cancel)
        : m_files(files), m_rules(rules), m_cancel(cancel) {}

    SweepSummary Run() {
        if (!m_files.OpenRoot(m_rules.root))
            return m_summary;
        m_summary.rootFound = true;
        std::vector<Day> days = Inventory();
        if (Cancelled())
            return m_summary;

        // The order pictures go in: past days by date, today last.
        std::sort(days.begin(), days.end(), [&](const Day& a, const Day& b) {
            const bool aToday = a.date == m_rules.today;
            const bool bToday = b.date == m_rules.today;
            return aToday != bToday ? bToday : a.date < b.date;
        });
        const std::size_t expired = Expired(days);
        qint64 total = 0;
        for (std::size_t i = expired; i < days.size(); ++i)
            total += days[i].bytes;

        for (std::size_t i = 0; i < days.size() && !Cancelled(); ++i) {
            Day& day = days[i];
            if (i < expired) {
                Thin(day, nullptr, false);
            } else if (m_rules.maxBytes > 0 && total > m_rules.maxBytes) {
                Thin(day, &total, i + 1 == days.size());
            }
        }
        for (const Day& day : days) {
            if (day.pictures == 0)
                continue;
            if (m_rules.keepDays > 0 && day.date > m_rules.today)
                m_summary.futureDays.append(day.date);
            m_summary.keptPictures += day.pictures;
            m_summary.keptBytes += day.bytes;
            m_summary.days.append({day.date, day.pictures, day.bytes});
        }
        std::sort(m_summary.days.begin(), m_summary.days.end(),
                  [](const DayUsage& a, const DayUsage& b) { return a.day < b.day; });
        return m_summary;
    }

private:
    bool Cancelled() {
        if (m_cancel.load(std::memory_order_relaxed))
            m_summary.cancelled = true;
        return m_summary.cancelled;
    }

    ArchiveFiles::NameFilter Pictures() {
        return [this](const QString& name) {
            return !Cancelled() && IsShotFileName(name, m_rules.picTypeTexts);
        };
    }

    // The day folders under the root that hold pictures, with their totals.
    std::vector<Day> Inventory() {
        std::vector<Day> days;
        const QStringList names =
            m_files.Folders([](const QString& name) { return DayOfFolderName(name).isValid(); });
        for (const QString& name : names) {
            if (Cancelled())
                break;
            Day day{DayOfFolderName(name), name};
            if (!m_files.OpenFolder(name))
                continue;
            const auto files = m_files.Files(Pictures());
            if (!files)
                continue;
            for (const ArchiveFiles::File& file : *files) {
                ++day.pictures;
                day.bytes += file.size;
            }
            if (day.pictures > 0)
                days.push_back(day);
        }
        return days;
    }

    // How many days at the front of `days` (in removal order) are past
    // KeepDays: all but the keepDays most recent days with pictures, today
    // always among them once it has a picture. Before today's first picture
    // the keepDays most recent other days stay: nothing goes before a
    // picture of today is there to take its place.
    std::size_t Expired(const std::vector<Day>& days) const {
        if (m_rules.keepDays <= 0)
            return 0;
        const bool hasToday = !days.empty() && days.back().date == m_rules.today;
        const std::size_t others = days.size() - (hasToday ? 1 : 0);
        const std::size_t keptOthers = std::size_t(m_rules.keepDays - (hasToday ? 1 : 0));
        return others > keptOthers ? others - keptOthers : 0;
    }

    // Removes the pictures of `day` oldest first: all of them, or, with
    // `total`, until the total fits the budget. `spareNewest` keeps the
    // day's last picture whatever the budget says.
    void Thin(Day& day, qint64* total, bool spareNewest) {
        if (!m_files.OpenFolder(day.name))
            return;
        auto files = m_files.Files(Pictures());
        if (!files || Cancelled())
            return;
        std::sort(files->begin(), files->end(),
                  [](const ArchiveFiles::File& a, const ArchiveFiles::File& b) {
                      return a.name < b.name;
                  });
        // The day as it is now, not as the inventory found it.
        qint64 bytes = 0;
        for (const ArchiveFiles::File& file : *files)
            bytes += file.size;
        if (total)
            *total += bytes - day.bytes;
        day.pictures = qint64(files->size());
        day.bytes = bytes;

        const std::size_t end = files->size() - (spareNewest && !files->empty() ? 1 : 0);
        for (std::size_t i = 0; i < end; ++i) {
            if (Cancelled() || (total && *total <= m_rules.maxBytes))
                break;
            const ArchiveFiles::File& file = (*files)[i];
            if (const FileStore::Failure failure = m_files.RemoveFile(file.name)) {
                ++m_summary.failedPictures;
                if (m_summary.failures.size() < SweepSummary::kListedFailures)
                    m_summary.failures << DayFolder(m_rules.root, day.date) + file.name;
                continue;
            }
            ++m_summary.removedPictures;
            m_summary.removedBytes += file.size;
            --day.pictures;
            day.bytes -= file.size;
            if (total)
                *total -= file.size;
        }
        if (day.pictures == 0 && day.date != m_rules.today)
            m_files.RemoveFolderIfEmpty();
    }

    ArchiveFiles& m_files;
    const SweepRules& m_rules;
    const std::atomic<bool>& m_cancel;
    SweepSummary m_summary;
};

} // namespace

SweepSummary SweepPictures(ArchiveFiles& files, const SweepRules& rules,
                           const std::atomic<bool>& cancel) {
    return Sweep(files, rules, cancel).Run();
}
