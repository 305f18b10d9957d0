#include "app/PrivacyGuard.h"

#include <algorithm>
#include <utility>

namespace {

const QString kNoLock = QStringLiteral("此桌面不向程序透露锁屏状态");
const QString kNoIdle = QStringLiteral("此桌面不向程序透露无人操作的时间");
const QString kNoFocus = QStringLiteral("此桌面不向程序透露前台窗口");

const QString kScheduledSkipped = QStringLiteral(" 本次定时截屏已跳过: ");
const QString kScheduledDropped = QStringLiteral(" 本次定时截屏已丢弃: ");
const QString kUserRefused = QStringLiteral(" 未截屏: ");
const QString kUserDropped = QStringLiteral(" 截屏已丢弃: ");

} // namespace

PrivacyGuard::PrivacyGuard(SessionState* session, FocusedWindow* focus, QObject* parent)
    : QObject(parent), m_session(session), m_focus(focus) {
    if (!m_session)
        return;
    connect(m_session, &SessionState::LockedChanged, this, [this](bool locked) {
        if (!m_options.pauseWhenLocked)
            return;
        m_locked = locked;
        Update();
    });
    connect(m_session, &SessionState::IdleChanged, this, [this](bool idle) {
        if (m_options.idleMinutes <= 0)
            return;
        m_idle = idle;
        Update();
    });
}

void PrivacyGuard::SetOptions(const Options& options) {
    const Options before = std::exchange(m_options, options);
    if (m_session) {
        // Only what changed: a backend starts its idle timer over when told.
        if (options.pauseWhenLocked != before.pauseWhenLocked)
            m_session->WatchLock(options.pauseWhenLocked);
        if (options.idleMinutes != before.idleMinutes)
            m_session->WatchIdle(qint64(std::max(0, options.idleMinutes)) * 60 * 1000);
        m_idle = options.idleMinutes > 0 && m_session->Idle();
    }
    if (!options.pauseWhenLocked)
        m_locked = false;
    m_told.clear();
    Update();
}

SessionState::Support PrivacyGuard::LockSupport() const {
    return m_session ? m_session->LockSupport() : SessionState::Support{false, kNoLock};
}

SessionState::Support PrivacyGuard::IdleSupport() const {
    return m_session ? m_session->IdleSupport() : SessionState::Support{false, kNoIdle};
}

SessionState::Support PrivacyGuard::FocusSupport() const {
    return m_focus ? m_focus->Support() : SessionState::Support{false, kNoFocus};
}

QString PrivacyGuard::PauseMessage(Pause pause) {
    switch (pause) {
    case Pause::Locked:
        return QStringLiteral("已锁屏，暂停截屏");
    case Pause::Idle:
        return QStringLiteral("无人操作，暂停截屏");
    case Pause::None:
        break;
    }
    return {};
}

void PrivacyGuard::Update() {
    Pause pause = Pause::None;
    if (m_options.pauseWhenLocked && m_locked)
        pause = Pause::Locked;
    else if (m_options.idleMinutes > 0 && m_idle)
        pause = Pause::Idle;
    if (pause == m_pause)
        return;
    m_pause = pause;
    // What was said before the pause is news again after it.
    m_told.clear();
    emit PauseChanged(pause);
}

PrivacyGuard::Verdict PrivacyGuard::JudgeFront(const QString& prefix, bool once) {
    const WindowExclusions& list = m_options.exclusions;
    const WindowExclusions::Decision decision =
        m_focus ? list.Judge(*m_focus) : list.Judge(FocusAnswer::Unknown(kNoFocus));
    QString message;
    switch (decision.verdict) {
    case WindowExclusions::Verdict::Allowed:
        if (once)
            m_told.clear();
        return {};
    case WindowExclusions::Verdict::Excluded:
        message = prefix + QStringLiteral("前台窗口匹配不截屏的“%1”").arg(decision.detail);
        break;
    case WindowExclusions::Verdict::Unknown:
        message = prefix + QStringLiteral("无法得知前台窗口 (%1)")
                               .arg(decision.detail.isEmpty() ? kNoFocus : decision.detail);
        break;
    }
    if (once) {
        // A schedule that keeps meeting the same window says so once.
        if (message == m_told)
            message.clear();
        else
            m_told = message;
    }
    return {false, message};
}

PrivacyGuard::Verdict PrivacyGuard::BeforeScheduledGrab() {
    // Asked now rather than trusted from the last signal: a lock told late
    // would otherwise let one picture of the lock screen through.
    if (m_session && m_options.pauseWhenLocked)
        m_locked = m_session->Locked();
    if (m_session && m_options.idleMinutes > 0)
        m_idle = m_session->Idle();
    Update();
    if (m_pause != Pause::None)
        return {false, {}};
    return JudgeFront(kScheduledSkipped, true);
}

PrivacyGuard::Verdict PrivacyGuard::BeforeUserShot() {
    return JudgeFront(kUserRefused, false);
}

PrivacyGuard::Verdict PrivacyGuard::AfterGrab(bool scheduled) {
    if (scheduled && m_session && m_options.pauseWhenLocked) {
        // A desktop that reads the screen slowly may have locked meanwhile.
        m_locked = m_session->Locked();
        Update();
        if (m_pause == Pause::Locked)
            return {false, {}};
    }
    return JudgeFront(scheduled ? kScheduledDropped : kUserDropped, scheduled);
}
