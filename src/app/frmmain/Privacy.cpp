// The privacy tab: no scheduled picture while the session is locked or
// nobody is at it, and none while a listed window is in front. The decisions
// are PrivacyGuard's; the window loads and stores its options, asks it
// around each grab and shows its pauses.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/Countdown.h"
#include "common/AppError.h"
#include "settings/Conversions.h"
#include "ui/NumeralPainter.h"
#include "ui/UpDown.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

const QString kPausedNumeral = QStringLiteral("—");

WindowExclusions ListOf(const QPlainTextEdit* edit) {
    return WindowExclusions(edit->toPlainText().split(QLatin1Char('\n')));
}

} // namespace

void TfrmMain::ConnectPrivacy() {
    m_privacy = std::make_unique<PrivacyGuard>(m_platform.session.get(), m_platform.focus.get());
    connect(m_privacy.get(), &PrivacyGuard::PauseChanged, this,
            [this](PrivacyGuard::Pause pause) { Guard([=] { ShowPause(pause); }); });
}

namespace {

// The schedule's skips go to the status bar; a shot the user asked for and
// the list refuses is told in the error box, which shows even while the
// window is minimised or hidden.
ShotQueue::Verdict Answer(const PrivacyGuard::Verdict& verdict, ShotQueue::Origin origin) {
    if (verdict.take)
        return ShotQueue::Verdict::Go();
    if (origin == ShotQueue::Origin::User)
        throw AppError(verdict.message.trimmed());
    return ShotQueue::Verdict::Skip(verdict.message);
}

} // namespace

ShotQueue::Verdict TfrmMain::PrivacyBeforeGrab(ShotOrigin origin) {
    return Answer(origin == ShotOrigin::Schedule ? m_privacy->BeforeScheduledGrab()
                                                 : m_privacy->BeforeUserShot(),
                  origin);
}

ShotQueue::Verdict TfrmMain::PrivacyAfterGrab(ShotOrigin origin) {
    return Answer(m_privacy->AfterGrab(origin == ShotOrigin::Schedule), origin);
}

void TfrmMain::LoadPrivacySettings() {
    // Set with signals blocked and nothing stored: loading writes none of
    // these keys, and a first start still writes only its own lines.
    QStringList problems;
    QString problem;
    const bool locked = ReadTruthSettingOrDefault(Setting::PauseWhenLocked, problem);
    problems << problem;
    const int minutes = ReadNumberSettingOrDefault(Setting::PauseIdleMinutes, 0,
                                                   PrivacyGuard::kMaxIdleMinutes, problem);
    problems << problem;
    const WindowExclusions list =
        WindowExclusions::FromSetting(ReadSetting(Setting::ExcludeWindows));
    {
        const QSignalBlocker blockLock(ui->chkPauseWhenLocked);
        const QSignalBlocker blockIdle(ui->chkPauseIdle);
        const QSignalBlocker blockMinutes(ui->edtPauseIdleMinutes);
        const QSignalBlocker blockList(ui->edtExcludeWindows);
        ui->chkPauseWhenLocked->setChecked(locked);
        ui->chkPauseIdle->setChecked(minutes > 0);
        const int shown = minutes > 0 ? minutes : PrivacyGuard::kDefaultIdleMinutes;
        ui->edtPauseIdleMinutes->setText(QString::number(shown));
        ui->udPauseIdleMinutes->SetPosition(shown);
        ui->edtExcludeWindows->setPlainText(list.Entries().join(QLatin1Char('\n')));
    }
    ApplyPrivacy();
    problems.removeAll(QString());
    m_privacyProblems = problems.join(QStringLiteral("; "));
}

void TfrmMain::NotePrivacyProblems() {
    // Said after everything start-up says, which would hide it.
    if (m_privacyProblems.isEmpty())
        return;
    SetMessage(Message().isEmpty() ? m_privacyProblems
                                   : Message() + QStringLiteral("; ") + m_privacyProblems);
}

void TfrmMain::ApplyPrivacy() {
    m_privacy->SetOptions(
        {ui->chkPauseWhenLocked->isChecked(), PauseIdleMinutes(), ListOf(ui->edtExcludeWindows)});
}

int TfrmMain::PauseIdleMinutes() const {
    if (!ui->chkPauseIdle->isChecked())
        return 0;
    int minutes = 0;
    if (TryStrToInt(ui->edtPauseIdleMinutes->text(), minutes) && minutes >= 1 &&
        minutes <= PrivacyGuard::kMaxIdleMinutes)
        return minutes;
    // A field being typed into keeps the minutes last in force.
    const int current = m_privacy->CurrentOptions().idleMinutes;
    return current > 0 ? current : PrivacyGuard::kDefaultIdleMinutes;
}

void TfrmMain::chkPauseWhenLockedClick() {
    StoreString(Setting::PauseWhenLocked, ui->chkPauseWhenLocked->isChecked()
                                              ? QStringLiteral("True")
                                              : QStringLiteral("False"));
    ApplyPrivacy();
}

void TfrmMain::chkPauseIdleClick() {
    StoreInteger(Setting::PauseIdleMinutes, PauseIdleMinutes());
    ApplyPrivacy();
}

void TfrmMain::edtPauseIdleMinutesChange() {
    if (!ui->chkPauseIdle->isChecked())
        return;
    const int minutes = PauseIdleMinutes();
    if (minutes == m_privacy->CurrentOptions().idleMinutes)
        return;
    StoreInteger(Setting::PauseIdleMinutes, minutes);
    ApplyPrivacy();
}

void TfrmMain::edtExcludeWindowsChange() {
    const WindowExclusions list = ListOf(ui->edtExcludeWindows);
    if (list.Entries() == m_privacy->CurrentOptions().exclusions.Entries())
        return;
    StoreString(Setting::ExcludeWindows, list.Entries().join(QLatin1Char('|')));
    ApplyPrivacy();
}

void TfrmMain::ShowPause(PrivacyGuard::Pause pause) {
    const QString said = PrivacyGuard::PauseMessage(pause);
    if (!said.isEmpty())
        SetMessage(said);
    else if (Message() == PrivacyGuard::PauseMessage(PrivacyGuard::Pause::Locked) ||
             Message() == PrivacyGuard::PauseMessage(PrivacyGuard::Pause::Idle))
        SetMessage(QString());
    NumeralPainter::SetText(ui->lblInterval, ShownCount());
    CentreNumeral();
}

QString TfrmMain::ShownCount() const {
    if (m_countdown->Running() && m_privacy->Paused() != PrivacyGuard::Pause::None)
        return kPausedNumeral;
    return m_countdown->Shown();
}

void TfrmMain::NotePrivacySupport() {
    if (std::exchange(m_privacySupportNoted, true))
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
    note(m_privacy->LockSupport(), ui->chkPauseWhenLocked->isChecked(), {ui->chkPauseWhenLocked});
    note(m_privacy->IdleSupport(), ui->chkPauseIdle->isChecked(),
         {ui->chkPauseIdle, ui->edtPauseIdleMinutes, ui->udPauseIdleMinutes, ui->lblPauseIdle});
    note(m_privacy->FocusSupport(), !ListOf(ui->edtExcludeWindows).Empty(),
         {ui->lblExcludeWindows, ui->edtExcludeWindows});
}
