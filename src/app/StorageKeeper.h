#pragma once

#include "capture/ChangeDetector.h"
#include "capture/FreeSpaceFloor.h"
#include "capture/StorageSweeper.h"
#include "capture/StorageUsage.h"
#include "settings/StorageSettings.h"

#include <QDate>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

// The storage options at work, with no widget in sight: it keeps the picture
// archive within its budget (sweeps on a thread of their own), holds
// scheduled shots back below the free-space floor and judges whether a
// scheduled shot's screen changed enough to be written. The window owns one,
// asks it at two points of a shot and shows what it tells.
//
// Its calls are cheap enough for the shot path: a floor check is one system
// call, a judgement one pass over the pixels (no encoding, no disk). The walk
// over the archive and the usage line's free-space query never run inside a
// shot.
class StorageKeeper final : public QObject {
    Q_OBJECT
public:
    // What tests put in place of the system.
    struct Seams {
        StorageSweeper::FilesFactory files; // the archive as the sweep sees it
        FreeSpaceFloor::Probe freeSpace;    // free bytes of a path's file system
        // Milliseconds for the longest time without a saved picture: the
        // program's clock (Clock::Now, not a steady clock) unless given.
        std::function<qint64()> clockMs;
        int hourMs = 60 * 60 * 1000; // between two regular sweeps
        // A change of the rules (root, days, budget) waits this long for the
        // next keystroke before it removes anything: typing "30" passes "3".
        int settleMs = 10 * 1000;
        // Given the timer of that wait once it is made (a test starts it
        // with no interval to settle at once).
        std::function<void(QTimer* settle)> settleTimer;
    };

    explicit StorageKeeper(QObject* parent = nullptr);
    explicit StorageKeeper(Seams seams, QObject* parent = nullptr);
    // Stops a sweep in progress within one file operation.
    ~StorageKeeper() override;
    StorageKeeper(const StorageKeeper&) = delete;
    StorageKeeper& operator=(const StorageKeeper&) = delete;

    // Reads the options from the settings file; a bad value is told and its
    // default used.
    void Load();
    const StorageSettings& Settings() const { return m_settings; }
    // The user changed the options (the caller stored them).
    void SetSettings(const StorageSettings& settings);
    // The archive: the root folder and the picture types the program writes.
    void SetArchive(const QString& root, const QStringList& picTypeTexts);
    // The first sweep (it also finds what the pictures take), then one an hour.
    void Start();
    // Stops sweeping at once (the window is closing).
    void Stop();

    // ---- the shot path ----
    // Before a scheduled grab into `root`: false while the free space is
    // below the floor. Going below and coming back are told once each.
    bool BeforeScheduledGrab(const QString& root);
    // After the grab, before the watermark: whether the picture is to be
    // written. `grabbed` is the screen as read, `excluded` the part of it
    // that is the program's own window (empty when hidden). A user's shot
    // is always written, and its screen becomes the one later ones are
    // compared with.
    bool AfterGrab(const QImage& grabbed, const QRect& excluded, bool scheduled);
    // The picture passed by AfterGrab was written into `day`'s folder.
    void Written(const QDate& day, qint64 bytes);

    // "截图共 … GB，按目前速度约可保存 … 天"; empty until the first sweep ends.
    QString UsageLine() const { return m_usageLine; }
    bool Sweeping() const { return m_sweeper.Running(); }

    static QString UnchangedText() { return QStringLiteral("画面无变化，未保存"); }
    // What the status bar says while scheduled shots wait for free space.
    QString PausedText() const;

signals:
    // A message for the status bar.
    void Told(const QString& text);
    void UsageLineChanged(const QString& line);
    // A sweep ended (with its summary): tests and the benchmark wait on it.
    void SweepFinished(const SweepSummary& summary);

private:
    void Sweep();
    void SweepDone(const SweepSummary& summary);
    void AdoptRules();
    void ScheduleUsageLine();
    void RefreshUsageLine();

    Seams m_seams;
    StorageSweeper m_sweeper;
    FreeSpaceFloor m_floor;
    ChangeDetector m_detector;
    StorageUsage m_usage;
    StorageSettings m_settings;
    QString m_root;
    QStringList m_picTypes;
    // What sweeps remove by: the settings and root once they settled.
    int m_sweepKeepDays = 0;
    qint64 m_sweepMaxBytes = 0;
    QString m_sweepRoot;
    QTimer* m_hourly = nullptr;
    QTimer* m_settle = nullptr;
    QTimer* m_usageTimer = nullptr;
    QString m_usageLine;
    bool m_started = false;
    bool m_usageKnown = false;
    // AfterGrab fingerprinted a screen that Written is to accept.
    bool m_judged = false;
    // The future day folders already told of.
    QSet<QDate> m_toldFutureDays;
};
