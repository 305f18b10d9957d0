// The capture countdown: start and stop, the interval, one tick. The count
// and the chain of stamps are the countdown's; these show them.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/Countdown.h"
#include "ui/NumeralPainter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

const QString kPausedNumeral = QStringLiteral("—");

// Whether a feature holds the running schedule back now (a pause).
bool Held(const std::vector<std::unique_ptr<Feature>>& features) {
    return std::any_of(features.begin(), features.end(),
                       [](const auto& feature) { return feature->HoldsSchedule(); });
}

} // namespace

void TfrmMain::tmrIntervalTimer() {
    m_countdown->Tick(ui->edtInterval->text(), [this](const QDateTime& stamp) {
        FShotTime = stamp;
        CaptureScreen(ShotOrigin::Schedule);
    });
    // Once a second: only the digits that change are repainted.
    NumeralPainter::SetText(ui->lblInterval, ShownCount());
    CentreNumeral();
}

void TfrmMain::PrepareNextShot() {
    // Only ahead of the tick's own grab, never ahead of one still queued,
    // and never of a screen the pause keeps out.
    if (m_shots->Idle() && !Held(m_features))
        m_platform.grabber->PrepareScreens(ChosenScreens(), ui->chkIncludeCur->isChecked());
}

void TfrmMain::StartCountdown() {
    m_countdown->Run();
    // The clock and the trim start their seconds over with the countdown:
    // the three then tick in one wake-up and one repaint a second, instead
    // of up to three.
    ui->tmrTime->start();
    ui->tmrClearMemory->start();
}

void TfrmMain::RestartCountdown(const QString& intervalText) {
    m_countdown->Restart(intervalText);
    ui->lblInterval->setText(m_countdown->Shown());
}

void TfrmMain::btnControlClick() {
    if (ControlImageIndex() == 0) {
        SetControlImageIndex(1);
        RestartCountdown(ui->edtInterval->text());
        StartCountdown();
        // The clock has been ticking: its text is brought up to date at
        // once, so that the restart never leaves a second out.
        tmrTimeTimer();
        TellIfRefused(StoreTruthSetting(Setting::AutoCapture, true));
        ui->btnControl->setToolTip(QStringLiteral("点击【停止】自动截屏！"));
    } else {
        m_countdown->NewRun(ShotTimeSentinel(m_formats));
        FShotTime = ShotTimeSentinel(m_formats);
        SetControlImageIndex(0);
        RestartCountdown(ui->edtInterval->text());
        m_countdown->Halt();
        TellIfRefused(StoreTruthSetting(Setting::AutoCapture, false));
        ui->btnControl->setToolTip(QStringLiteral("点击【开启】自动截屏！"));
        CentreNumeral();
    }
}

void TfrmMain::edtIntervalChange() {
    TellIfRefused(StoreSetting(Setting::Interval, ui->edtInterval->text().trimmed()));
    RestartCountdown(ui->edtInterval->text());
    CentreNumeral();
}

QString TfrmMain::ShownCount() const {
    if (m_countdown->Running() && Held(m_features))
        return kPausedNumeral;
    return m_countdown->Shown();
}

bool TfrmMain::ShotDueWithin(int seconds) const {
    return m_countdown->ShotDueWithin(seconds);
}
