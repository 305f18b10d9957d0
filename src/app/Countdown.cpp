#include "app/Countdown.h"

#include "common/Clock.h"
#include "settings/Conversions.h"

#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Adds whole milliseconds to a wall-clock stamp, as a calendar sum: a change
// of daylight saving time in between does not shift the result.
QDateTime IncMilliSecond(const QDateTime& stamp, qint64 ms) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QDateTime wall(stamp.date(), stamp.time(), QTimeZone::UTC);
    const QDateTime sum = wall.addMSecs(ms);
    return QDateTime(sum.date(), sum.time(), stamp.timeRepresentation());
#else
    const QDateTime wall(stamp.date(), stamp.time(), Qt::UTC);
    const QDateTime sum = wall.addMSecs(ms);
    return QDateTime(sum.date(), sum.time(), stamp.timeSpec());
#endif
}

} // namespace

Countdown::Countdown(QTimer* ticks, Lead lead, QObject* parent)
    : QObject(parent), m_ticks(ticks), m_lead(std::move(lead)) {
    m_readAhead.setSingleShot(true);
    m_readAhead.setTimerType(Qt::PreciseTimer);
    connect(&m_readAhead, &QTimer::timeout, this, [this] {
        if (Running())
            emit ReadAheadDue();
    });
}

QString Countdown::Shown() const {
    return m_textPending ? m_text : QString::number(m_count);
}

void Countdown::Restart(const QString& intervalText) {
    m_text = intervalText;
    m_textPending = true;
}

int Countdown::Count() const {
    // A count that left the 32-bit range (an interval of 0 counts down
    // without end) fails as its text would.
    if (m_textPending || m_count < std::numeric_limits<int>::min())
        return StrToInt(Shown());
    return int(m_count);
}

void Countdown::Tick(const QString& intervalText, const Shoot& shoot) {
    qint64 n = Count();
    if (n == 1) {
        QDateTime stamp;
        if (m_lastAutoShotTime == m_sentinel) {
            // The first shot of a run takes the clock's time.
            m_lastAutoShotTime = Clock::Now();
            stamp = Clock::Now();
        } else {
            // Later ones follow the chain exactly, whatever the clock says.
            const qint64 seconds = StrToInt(intervalText);
            stamp = IncMilliSecond(m_lastAutoShotTime, seconds * 1000);
            m_lastAutoShotTime = stamp;
        }
        shoot(stamp);
        // After a shot the count starts over from the interval.
        Restart(intervalText);
        n = qint64(Count()) + 1;
    }
    m_count = n - 1;
    m_textPending = false;
    if (m_count == 1)
        ArmReadAhead();
}

void Countdown::ArmReadAhead() {
    const int lead = m_lead ? m_lead() : 0;
    const int left = m_ticks->remainingTime();
    if (lead <= 0 || left < 0)
        return;
    m_readAhead.start(std::max(0, left - lead));
}

void Countdown::Run() {
    m_ticks->start();
}

void Countdown::Halt() {
    m_ticks->stop();
    m_readAhead.stop();
}

void Countdown::NewRun(const QDateTime& sentinel) {
    m_sentinel = sentinel;
    m_lastAutoShotTime = sentinel;
}

bool Countdown::ShotDueWithin(int seconds) const {
    if (!Running())
        return false;
    // The tick that finds 1 takes the shot: n ticks from now. A count that
    // is no number takes none (its tick reports that).
    qint64 n = m_count;
    if (m_textPending) {
        int value = 0;
        if (!TryStrToInt(m_text, value))
            return false;
        n = value;
    }
    return n >= 1 && n <= seconds;
}
