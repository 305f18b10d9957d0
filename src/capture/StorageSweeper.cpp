#include "capture/StorageSweeper.h"

#include "common/ArchiveFiles.h"

#include <QMetaObject>

StorageSweeper::StorageSweeper(QObject* parent)
    : StorageSweeper([] { return ArchiveFiles::Create(); }, parent) {}

StorageSweeper::StorageSweeper(FilesFactory files, QObject* parent)
    : QObject(parent), m_files(std::move(files)) {
    qRegisterMetaType<SweepSummary>();
}

StorageSweeper::~StorageSweeper() {
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
    // Its result, already posted to this object, is dropped with it.
}

void StorageSweeper::Request(const SweepRules& rules) {
    if (Running()) {
        m_pending = rules;
        return;
    }
    Start(rules);
}

void StorageSweeper::Cancel() {
    m_pending.reset();
    if (Running())
        m_cancel = true;
}

void StorageSweeper::Start(const SweepRules& rules) {
    m_cancel = false;
    m_running = rules;
    m_thread = std::thread([this, files = m_files()] {
        SweepSummary summary = SweepPictures(*files, m_running, m_cancel);
        QMetaObject::invokeMethod(
            this, [this, summary = std::move(summary)]() mutable { Done(std::move(summary)); },
            Qt::QueuedConnection);
    });
}

void StorageSweeper::Done(SweepSummary summary) {
    m_thread.join();
    QStringList fresh;
    for (const QString& path : std::as_const(summary.failures)) {
        if (!m_reported.contains(path)) {
            m_reported.insert(path);
            fresh << path;
        }
    }
    summary.failures = fresh;
    emit Finished(summary);
    if (m_pending && !Running()) {
        const SweepRules next = *m_pending;
        m_pending.reset();
        Start(next);
    }
}
