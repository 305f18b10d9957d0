#pragma once

#include "capture/PictureSweep.h"

#include <QObject>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class ArchiveFiles;

Q_DECLARE_METATYPE(SweepSummary)

// Runs the sweep over old pictures on a thread of its own, so that a walk
// over a large archive never holds a shot or the window, and reports each
// sweep's summary by a signal on the thread that owns the sweeper.
class StorageSweeper final : public QObject {
    Q_OBJECT
public:
    using FilesFactory = std::function<std::unique_ptr<ArchiveFiles>()>;

    explicit StorageSweeper(QObject* parent = nullptr);
    // `files` makes the file system's view for each sweep (a fake in tests).
    explicit StorageSweeper(FilesFactory files, QObject* parent = nullptr);
    // Cancels a sweep in progress and waits for its one file operation.
    ~StorageSweeper() override;
    StorageSweeper(const StorageSweeper&) = delete;
    StorageSweeper& operator=(const StorageSweeper&) = delete;

    // Starts a sweep with `rules`; while one runs, the newest rules asked
    // for wait and run right after it.
    void Request(const SweepRules& rules);
    // Stops the sweep in progress (Finished still comes, marked cancelled)
    // and drops one waiting.
    void Cancel();
    bool Running() const { return m_thread.joinable(); }

signals:
    // One per sweep run. Its failures leave out pictures already reported
    // by an earlier sweep, so each is told once.
    void Finished(const SweepSummary& summary);

private:
    void Start(const SweepRules& rules);
    void Done(SweepSummary summary);

    FilesFactory m_files;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    SweepRules m_running;
    std::optional<SweepRules> m_pending;
    QSet<QString> m_reported;
};
