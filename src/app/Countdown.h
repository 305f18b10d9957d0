#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

// The capture countdown: the number the numeral shows, the chain of stamps
// of a run's scheduled shots, and the read-ahead before a tick that shoots.
//
// The countdown restarts from the interval field's text as it stands, which
// need not be a number (the field can be emptied, or text pasted into it):
// that text is shown as given and read as a number only by the next tick,
// which fails, and keeps failing, while it is none.
class Countdown final : public QObject {
    Q_OBJECT
public:
    // Takes the shot of a tick, stamped `stamp`. An error it throws ends the
    // tick with the stamps advanced and the countdown still at 1, so that the
    // next tick tries again, one interval further on.
    using Shoot = std::function<void(const QDateTime& stamp)>;
    // How many ms before a shot the screen gains from being told; 0 for none.
    using Lead = std::function<int()>;

    // `ticks` is the one-second timer whose timeouts the owner turns into
    // Tick(); the countdown starts and stops it.
    Countdown(QTimer* ticks, Lead lead, QObject* parent = nullptr);
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    // What the numeral shows.
    QString Shown() const;
    // Counts down from the interval's text again, at once.
    void Restart(const QString& intervalText);
    // One tick, with the interval field's text as it is now. Throws the
    // integer conversion error when the count or the interval is no number;
    // the countdown then stays as it was.
    void Tick(const QString& intervalText, const Shoot& shoot);

    void Run();
    // Stops the ticks and calls off a read-ahead; the chain stays.
    void Halt();
    bool Running() const { return m_ticks->isActive(); }

    // A new run: its first scheduled shot takes the clock's time. `sentinel`
    // is the stamp that stands for "no scheduled shot yet".
    void NewRun(const QDateTime& sentinel);
    // The stamp of the run's latest scheduled shot, or the sentinel.
    QDateTime LastAutoShotTime() const { return m_lastAutoShotTime; }
    // Carries the chain on from `stamp`, as if a scheduled shot had had it.
    void SetLastAutoShotTime(const QDateTime& stamp) { m_lastAutoShotTime = stamp; }

    // Whether a tick within the next `seconds` ticks takes a shot.
    bool ShotDueWithin(int seconds) const;
    // Whether ReadAheadDue is waiting to fire.
    bool ReadAheadArmed() const { return m_readAhead.isActive(); }

signals:
    // The next tick shoots and is a lead away: the screen may be read now.
    void ReadAheadDue();

private:
    // The count as a whole number by the strict integer rule.
    int Count() const;
    void ArmReadAhead();

    QTimer* m_ticks;
    QTimer m_readAhead;
    Lead m_lead;
    // Until a tick reads it, the count is the interval's text as given.
    bool m_textPending = false;
    QString m_text;
    qint64 m_count = 0;
    QDateTime m_sentinel;
    // The date-time zero until the first run begins.
    QDateTime m_lastAutoShotTime{QDate(1899, 12, 30), QTime(0, 0)};
};
