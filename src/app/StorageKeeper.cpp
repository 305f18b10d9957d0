#include "app/StorageKeeper.h"

#include "common/ArchiveFiles.h"
#include "common/Clock.h"

#include <QTimer>

namespace {

StorageKeeper::Seams RealSeams(StorageKeeper::Seams seams) {
    if (!seams.files)
        seams.files = [] { return ArchiveFiles::Create(); };
    if (!seams.freeSpace)
        seams.freeSpace = FreeDiskBytes;
    // The program's clock (its test seam), not a steady one: one set back
    // forces the next picture, one set forward brings it sooner; neither
    // holds pictures back.
    if (!seams.clockMs)
        seams.clockMs = [] { return Clock::Now().toMSecsSinceEpoch(); };
    return seams;
}

QTimer* MakeTimer(QObject* parent, int ms, bool singleShot) {
    auto* timer = new QTimer(parent);
    timer->setInterval(ms);
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

StorageKeeper::StorageKeeper(QObject* parent) : StorageKeeper(Seams{}, parent) {}

StorageKeeper::StorageKeeper(Seams seams, QObject* parent)
    : QObject(parent), m_seams(RealSeams(std::move(seams))), m_sweeper(m_seams.files),
      m_floor(m_seams.freeSpace) {
    m_hourly = MakeTimer(this, m_seams.hourMs, false);
    m_settle = MakeTimer(this, m_seams.settleMs, true);
    if (m_seams.settleTimer)
        m_seams.settleTimer(m_settle);
    // The line is worked out after the shot that changed it has finished.
    m_usageTimer = MakeTimer(this, 0, true);
    connect(m_hourly, &QTimer::timeout, this, [this] {
        // Nothing to remove: what the pictures take is kept up by Written.
        if (m_sweepKeepDays > 0 || m_sweepMaxBytes > 0)
            Sweep();
    });
    connect(m_settle, &QTimer::timeout, this, [this] {
        AdoptRules();
        Sweep();
    });
    connect(m_usageTimer, &QTimer::timeout, this, &StorageKeeper::RefreshUsageLine);
    connect(&m_sweeper, &StorageSweeper::Finished, this, &StorageKeeper::SweepDone);
}

StorageKeeper::~StorageKeeper() = default;

void StorageKeeper::Load() {
    QStringList problems;
    m_settings = ReadStorageSettings(&problems);
    AdoptRules();
    if (!problems.isEmpty())
        emit Told(problems.join(QStringLiteral("; ")));
}

void StorageKeeper::SetSettings(const StorageSettings& settings) {
    if (settings.skipUnchanged != m_settings.skipUnchanged) {
        // Turned on: the first screen is written and compared from then on.
        m_detector.Reset();
        m_judged = false;
    }
    const bool rulesChanged = settings.keepDays != m_settings.keepDays ||
                              settings.maxStorageGB != m_settings.maxStorageGB;
    const bool lineChanged = rulesChanged || settings.minFreeMB != m_settings.minFreeMB;
    m_settings = settings;
    if (rulesChanged && m_started)
        m_settle->start();
    if (lineChanged)
        ScheduleUsageLine();
}

void StorageKeeper::SetArchive(const QString& root, const QStringList& picTypeTexts) {
    const bool rootChanged = root != m_root;
    m_root = root;
    m_picTypes = picTypeTexts;
    if (!m_started)
        m_sweepRoot = root;
    else if (rootChanged)
        m_settle->start();
}

void StorageKeeper::Start() {
    m_started = true;
    AdoptRules();
    Sweep();
    m_hourly->start();
}

void StorageKeeper::Stop() {
    m_started = false;
    m_hourly->stop();
    m_settle->stop();
    m_sweeper.Cancel();
}

void StorageKeeper::AdoptRules() {
    m_sweepKeepDays = m_settings.keepDays;
    m_sweepMaxBytes = m_settings.MaxBytes();
    m_sweepRoot = m_root;
}

void StorageKeeper::Sweep() {
    if (!m_started || m_sweepRoot.isEmpty())
        return;
    SweepRules rules;
    rules.root = m_sweepRoot;
    rules.picTypeTexts = m_picTypes;
    rules.today = Clock::Date();
    rules.keepDays = m_sweepKeepDays;
    rules.maxBytes = m_sweepMaxBytes;
    m_sweeper.Request(rules);
}

void StorageKeeper::SweepDone(const SweepSummary& summary) {
    // Stopped: a sweep that was under way (or whose end was already on its
    // way here) has no one left to tell.
    if (!m_started)
        return;
    // A cancelled sweep saw only part of the archive.
    if (!summary.cancelled) {
        m_usage.Reset(summary.days);
        m_usageKnown = true;
        ScheduleUsageLine();
    }
    // Each day from the future is told once.
    QStringList future;
    for (const QDate& day : summary.futureDays)
        if (!m_toldFutureDays.contains(day)) {
            m_toldFutureDays.insert(day);
            future << day.toString(QStringLiteral("yyyy-MM-dd"));
        }
    // Told together: the status bar keeps only the last message.
    QStringList told;
    if (!summary.failures.isEmpty()) {
        QString text = QStringLiteral("无法删除旧截图: ") + summary.failures.first();
        if (summary.failures.size() > 1)
            text += QStringLiteral(" 等 %1 张").arg(summary.failures.size());
        told << text;
    }
    if (!future.isEmpty())
        told << QStringLiteral("截图目录 %1 的日期晚于今天 (电脑时钟曾经调快了？)："
                               "按保留天数它会一直被当作最近的一天保留，若不需要请手动删除")
                    .arg(future.join(QStringLiteral("、")));
    if (!told.isEmpty())
        emit Told(told.join(QStringLiteral("; ")));
    emit SweepFinished(summary);
}

bool StorageKeeper::BeforeScheduledGrab(const QString& root) {
    const FreeSpaceFloor::Check check = m_floor.Before(root, m_settings.minFreeMB);
    if (check.change == FreeSpaceFloor::Change::Paused)
        emit Told(PausedText());
    else if (check.change == FreeSpaceFloor::Change::Resumed)
        emit Told(QStringLiteral("磁盘剩余空间已恢复，定时截屏继续"));
    return check.shoot;
}

QString StorageKeeper::PausedText() const {
    return QStringLiteral("磁盘剩余空间少于 %1 MB，定时截屏已暂停").arg(m_settings.minFreeMB);
}

bool StorageKeeper::AfterGrab(const QImage& grabbed, const QRect& excluded, bool scheduled) {
    m_judged = false;
    if (!m_settings.skipUnchanged)
        return true;
    const ChangeDetector::Judgement judgement =
        m_detector.Judge(grabbed, excluded, m_seams.clockMs(), m_settings.keepEveryMinutes);
    if (scheduled && !judgement.save()) {
        emit Told(UnchangedText());
        return false;
    }
    m_judged = true;
    return true;
}

void StorageKeeper::Written(const QDate& day, qint64 bytes) {
    if (std::exchange(m_judged, false))
        m_detector.Accept(m_seams.clockMs());
    if (!m_usageKnown)
        return; // the first sweep counts it
    const bool wasOver = m_usage.Over(m_sweepMaxBytes);
    m_usage.Add(day, bytes);
    // Only the shot that crossed the budget sweeps: one that cannot be met
    // (pictures that refuse to go) waits for the hourly sweep instead of
    // walking the archive after every shot.
    if (!wasOver && m_usage.Over(m_sweepMaxBytes))
        Sweep();
    ScheduleUsageLine();
}

void StorageKeeper::ScheduleUsageLine() {
    if (m_usageKnown)
        m_usageTimer->start();
}

void StorageKeeper::RefreshUsageLine() {
    const std::optional<quint64> free = m_root.isEmpty() ? std::nullopt : m_seams.freeSpace(m_root);
    const QString line = m_usage.Line(Clock::Date(), m_settings.MaxBytes(), free,
                                      qint64(m_settings.minFreeMB) * 1024 * 1024);
    if (line != m_usageLine) {
        m_usageLine = line;
        emit UsageLineChanged(line);
    }
}
