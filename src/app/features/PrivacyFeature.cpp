#include "app/features/PrivacyFeature.h"

#include "common/AppError.h"
#include "settings/Conversions.h"
#include "ui/Controls.h"
#include "ui/UpDown.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <utility>

namespace {

WindowExclusions ListOf(const QPlainTextEdit* edit) {
    return WindowExclusions(edit->toPlainText().split(QLatin1Char('\n')));
}

// The minutes the idle row shows while its option is off, and its range.
const SettingRange& IdleRange() {
    return SettingRangeOf(Setting::PauseIdleMinutes);
}

// The schedule's skips go to the status bar; a shot the user asked for and
// the list refuses is told in the error box, which shows even while the
// window is minimised or hidden.
ShotVerdict Answer(const PrivacyGuard::Verdict& verdict, ShotOrigin origin) {
    if (verdict.take)
        return ShotVerdict::Go();
    if (origin == ShotOrigin::User)
        throw AppError(verdict.message.trimmed());
    return ShotVerdict::Skip(verdict.message);
}

} // namespace

PrivacyFeature::PrivacyFeature(FeatureHost host)
    : m_host(std::move(host)),
      m_guard(std::make_unique<PrivacyGuard>(m_host.session, m_host.focus)) {
    Build();
    connect(m_guard.get(), &PrivacyGuard::PauseChanged, this,
            [this](PrivacyGuard::Pause pause) { m_host.guard([=] { ShowPause(pause); }); });
    m_host.numberEdit(m_idleMinutes, m_idleSteps, [this] { IdleMinutesChanged(); });
    connect(m_pauseWhenLocked, &QCheckBox::clicked, this,
            [this] { m_host.guard([this] { LockedClicked(); }); });
    connect(m_pauseIdle, &QCheckBox::clicked, this,
            [this] { m_host.guard([this] { IdleClicked(); }); });
    // The list's every change is the user's: code sets it with signals blocked.
    connect(m_list, &QPlainTextEdit::textChanged, this,
            [this] { m_host.guard([this] { ListChanged(); }); });
}

PrivacyFeature::~PrivacyFeature() = default;

void PrivacyFeature::Build() {
    using controls::kText;
    QWidget* tab = m_host.privacy.sheet;
    m_pauseWhenLocked = controls::place(new QCheckBox(QStringLiteral("锁屏时暂停截屏"), tab),
                                        "chkPauseWhenLocked", 28, 20, 300, 22);
    m_pauseWhenLocked->setToolTip(
        QStringLiteral("会话锁定或屏幕保护程序运行时不定时截屏，解锁后继续"));
    m_pauseIdle =
        controls::place(new QCheckBox(QStringLiteral("离开"), tab), "chkPauseIdle", 28, 54, 56, 22);
    m_idleMinutes = controls::edit(tab, "edtPauseIdleMinutes",
                                   QString::number(IdleRange().offShows), 86, 53, 48, 24);
    m_idleSteps =
        new UpDown(m_idleMinutes, IdleRange().low, IdleRange().high, IdleRange().offShows, tab);
    m_idleSteps->setObjectName(QStringLiteral("udPauseIdleMinutes"));
    m_idleUnit =
        controls::label(tab, "lblPauseIdle", QStringLiteral("分钟后暂停截屏"), 156, 57, 200, 16);
    const QString idleTip =
        QStringLiteral("这么多分钟没有键盘或鼠标操作后不定时截屏，一有操作就继续");
    for (QWidget* w : std::initializer_list<QWidget*>{m_pauseIdle, m_idleMinutes})
        w->setToolTip(idleTip);
    // Read as one sentence by a screen reader, whichever part has the focus.
    m_pauseIdle->setAccessibleName(QStringLiteral("离开若干分钟后暂停截屏"));
    m_idleMinutes->setAccessibleName(QStringLiteral("离开多少分钟后暂停截屏"));
    m_listLabel = controls::label(tab, "lblExcludeWindows",
                                  QStringLiteral("以下窗口在前台时不截屏:"), 28, 94, 420, 16);
    m_list = controls::place(new QPlainTextEdit(tab), "edtExcludeWindows", 28, 114, 420, 130);
    m_list->setToolTip(QStringLiteral("每行一项：窗口标题中的字词或程序名，不区分大小写"));
    m_list->setAccessibleName(QStringLiteral("以下窗口在前台时不截屏"));
    // Tab leaves the list, as it leaves every other field; an entry never
    // holds one.
    m_list->setTabChangesFocus(true);
    {
        QPalette p = m_list->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, kText);
        m_list->setPalette(p);
    }
    for (QCheckBox* c : {m_pauseWhenLocked, m_pauseIdle}) {
        QPalette p = c->palette();
        p.setColor(QPalette::WindowText, kText);
        c->setPalette(p);
    }
    m_listLabel->setBuddy(m_list);
    m_idleUnit->setBuddy(m_idleMinutes);
    for (QWidget* w : std::initializer_list<QWidget*>{m_idleUnit, m_listLabel})
        w->setFocusPolicy(Qt::NoFocus);
    QWidget::setTabOrder(m_pauseWhenLocked, m_pauseIdle);
    QWidget::setTabOrder(m_pauseIdle, m_idleMinutes);
    QWidget::setTabOrder(m_idleMinutes, m_list);
    // Which options this desktop can keep is asked when the tab first shows.
    tab->installEventFilter(this);
}

bool PrivacyFeature::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host.privacy.sheet && event->type() == QEvent::Show)
        NoteSupport();
    return Feature::eventFilter(watched, event);
}

void PrivacyFeature::Load() {
    // Set with signals blocked and nothing stored: loading writes none of
    // these keys, and a first start still writes only its own lines.
    QStringList problems;
    const bool locked = ReadTruthOrDefault(Setting::PauseWhenLocked, &problems);
    const int minutes = ReadNumberOrDefault(Setting::PauseIdleMinutes, &problems);
    const WindowExclusions list =
        WindowExclusions::FromSetting(ReadSetting(Setting::ExcludeWindows));
    {
        const QSignalBlocker blockLock(m_pauseWhenLocked);
        const QSignalBlocker blockIdle(m_pauseIdle);
        const QSignalBlocker blockMinutes(m_idleMinutes);
        const QSignalBlocker blockList(m_list);
        m_pauseWhenLocked->setChecked(locked);
        m_pauseIdle->setChecked(minutes > 0);
        const int shown = minutes > 0 ? minutes : IdleRange().offShows;
        m_idleMinutes->setText(QString::number(shown));
        m_idleSteps->SetPosition(shown);
        m_list->setPlainText(list.Entries().join(QLatin1Char('\n')));
    }
    Apply();
    m_problems = problems.join(QStringLiteral("; "));
}

void PrivacyFeature::StartupSaid() {
    // Said after everything start-up says, which would hide it.
    QStringList told;
    if (!m_problems.isEmpty())
        told << m_problems;
    if (const QString lock = LockUnknown(); !lock.isEmpty())
        told << lock;
    if (told.isEmpty())
        return;
    const QString said = m_host.message();
    told.prepend(said);
    if (said.isEmpty())
        told.removeFirst();
    m_host.say(told.join(QStringLiteral("; ")));
}

QString PrivacyFeature::LockUnknown() const {
    // On, where the lock cannot be read: the schedule goes on through a lock.
    if (!m_pauseWhenLocked->isChecked())
        return {};
    const SessionState::Support support = m_guard->LockSupport();
    if (support.available)
        return {};
    return QStringLiteral("无法得知此桌面是否锁屏，锁屏时不会暂停截屏: ") + support.note;
}

bool PrivacyFeature::HoldsSchedule() const {
    return m_guard->Paused() != PrivacyGuard::Pause::None;
}

ShotVerdict PrivacyFeature::BeforeGrab(ShotOrigin origin, const ShotOrder&) {
    return Answer(origin == ShotOrigin::Schedule ? m_guard->BeforeScheduledGrab()
                                                 : m_guard->BeforeUserShot(),
                  origin);
}

ShotVerdict PrivacyFeature::AfterGrab(ShotOrigin origin, const ShotOrder&, const QImage&) {
    return Answer(m_guard->AfterGrab(origin == ShotOrigin::Schedule), origin);
}

void PrivacyFeature::Apply() {
    m_guard->SetOptions({m_pauseWhenLocked->isChecked(), IdleMinutes(), ListOf(m_list)});
}

int PrivacyFeature::IdleMinutes() const {
    if (!m_pauseIdle->isChecked())
        return 0;
    int minutes = 0;
    if (TryStrToInt(m_idleMinutes->text(), minutes) && minutes >= IdleRange().low &&
        minutes <= IdleRange().high)
        return minutes;
    // A field being typed into keeps the minutes last in force.
    const int current = m_guard->CurrentOptions().idleMinutes;
    return current > 0 ? current : IdleRange().offShows;
}

void PrivacyFeature::LockedClicked() {
    m_host.stored(StoreTruthSetting(Setting::PauseWhenLocked, m_pauseWhenLocked->isChecked()));
    Apply();
    if (const QString lock = LockUnknown(); !lock.isEmpty())
        m_host.say(lock);
}

void PrivacyFeature::IdleClicked() {
    m_host.stored(StoreSetting(Setting::PauseIdleMinutes, IdleMinutes()));
    Apply();
}

void PrivacyFeature::IdleMinutesChanged() {
    if (!m_pauseIdle->isChecked())
        return;
    const int minutes = IdleMinutes();
    if (minutes == m_guard->CurrentOptions().idleMinutes)
        return;
    m_host.stored(StoreSetting(Setting::PauseIdleMinutes, minutes));
    Apply();
}

void PrivacyFeature::ListChanged() {
    const WindowExclusions list = ListOf(m_list);
    if (list.Entries() == m_guard->CurrentOptions().exclusions.Entries())
        return;
    m_host.stored(StoreSetting(Setting::ExcludeWindows, list.Entries().join(QLatin1Char('|'))));
    Apply();
}

void PrivacyFeature::ShowPause(PrivacyGuard::Pause pause) {
    const QString said = PrivacyGuard::PauseMessage(pause);
    if (!said.isEmpty())
        m_host.say(said);
    else if (m_host.message() == PrivacyGuard::PauseMessage(PrivacyGuard::Pause::Locked) ||
             m_host.message() == PrivacyGuard::PauseMessage(PrivacyGuard::Pause::Idle))
        m_host.say(QString());
    m_host.holdChanged();
}

void PrivacyFeature::NoteSupport() {
    if (std::exchange(m_supportNoted, true))
        return;
    // An option the desktop cannot keep is shown disabled with the reason;
    // one already on stays usable, so that it can be turned off.
    const auto note = [](const SessionState::Support& support, bool on,
                         std::initializer_list<QWidget*> controls) {
        if (support.available)
            return;
        for (QWidget* w : controls) {
            w->setToolTip(support.note);
            w->setEnabled(on);
        }
    };
    note(m_guard->LockSupport(), m_pauseWhenLocked->isChecked(), {m_pauseWhenLocked});
    note(m_guard->IdleSupport(), m_pauseIdle->isChecked(),
         {m_pauseIdle, m_idleMinutes, m_idleSteps, m_idleUnit});
    note(m_guard->FocusSupport(), !ListOf(m_list).Empty(), {m_listLabel, m_list});
}
