#include "desktop/PolledIdle.h"

#include <algorithm>

PolledIdle::PolledIdle(Source source, QObject* parent)
    : QObject(parent), m_source(std::move(source)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PolledIdle::Check);
}

void PolledIdle::Watch(qint64 ms) {
    m_threshold = std::max<qint64>(ms, 0);
    if (m_threshold == 0) {
        m_timer.stop();
        if (m_idle) {
            m_idle = false;
            emit Changed(false);
        }
        return;
    }
    Check();
}

void PolledIdle::Check() {
    if (m_threshold == 0)
        return;
    const qint64 idleMs = m_source();
    // A system that stops answering is taken as "someone is there": a pause
    // that cannot be confirmed is not kept.
    const bool idle = idleMs >= m_threshold;
    if (idle != m_idle) {
        m_idle = idle;
        emit Changed(idle);
    }
    if (m_threshold == 0)
        return; // a receiver stopped the watch
    if (idle || idleMs < 0) {
        m_timer.start(kResumeCheckMs);
    } else {
        // Wakes just after the time would run out; earlier input moves it on.
        m_timer.start(int(std::min<qint64>(m_threshold - idleMs + 20, 24 * 3600 * 1000)));
    }
}
