// The capture countdown: start and stop, the interval, one tick.
#include "app/ufrmMain.h"

#include "common/Clock.h"
#include "settings/Conversions.h"
#include "ui/NumeralPainter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// Adds whole milliseconds to a wall-clock stamp, as a calendar sum: a change
// of daylight saving time in between does not shift the result.
QDateTime IncMilliSecond(const QDateTime& stamp, qint64 ms) {
    const QDateTime wall(stamp.date(), stamp.time(), Qt::UTC);
    const QDateTime sum = wall.addMSecs(ms);
    return QDateTime(sum.date(), sum.time(), stamp.timeSpec());
}

} // namespace

void TfrmMain::tmrIntervalTimer() {
    qint64 n = StrToInt(lblInterval->text());
    if (n == 1) {
        if (FLastAutoShotTime == ShotTimeSentinel(m_formats)) {
            // The first shot of a run takes the clock's time.
            FLastAutoShotTime = Clock::Now();
            FShotTime = Clock::Now();
        } else {
            // Later ones follow the chain exactly, whatever the clock says.
            const qint64 seconds = StrToInt(edtInterval->text());
            FShotTime = IncMilliSecond(FLastAutoShotTime, seconds * 1000);
            FLastAutoShotTime = FShotTime;
        }
        CaptureScreen();
        lblInterval->setText(edtInterval->text());
        n = qint64(StrToInt(lblInterval->text())) + 1;
    }
    // Once a second: only the digits that change are repainted.
    NumeralPainter::SetText(lblInterval, QString::number(n - 1));
    CentreNumeral();
    if (n - 1 == 1)
        PrepareNextShot();
}

void TfrmMain::PrepareNextShot() {
    const int lead = m_platform.grabber->PrepareLeadMs();
    const int left = tmrInterval->remainingTime();
    if (lead <= 0 || left < 0)
        return;
    m_prepareTimer->start(std::max(0, left - lead));
}

void TfrmMain::StartCountdown() {
    tmrInterval->start();
    // The clock and the trim start their seconds over with the countdown:
    // the three then tick in one wake-up and one repaint a second, instead
    // of up to three.
    tmrTime->start();
    tmrClearMemory->start();
}

void TfrmMain::btnControlClick() {
    if (ControlImageIndex() == 0) {
        SetControlImageIndex(1);
        lblInterval->setText(edtInterval->text());
        StartCountdown();
        // The clock has been ticking: its text is brought up to date at
        // once, so that the restart never leaves a second out.
        tmrTimeTimer();
        StoreString(Setting::AutoCapture, QStringLiteral("True"));
        btnControl->setToolTip(QStringLiteral("点击【停止】自动截屏！"));
    } else {
        FLastAutoShotTime = ShotTimeSentinel(m_formats);
        FShotTime = ShotTimeSentinel(m_formats);
        SetControlImageIndex(0);
        lblInterval->setText(edtInterval->text());
        tmrInterval->stop();
        m_prepareTimer->stop();
        StoreString(Setting::AutoCapture, QStringLiteral("False"));
        btnControl->setToolTip(QStringLiteral("点击【开启】自动截屏！"));
        CentreNumeral();
    }
}

void TfrmMain::edtIntervalChange() {
    StoreString(Setting::Interval, edtInterval->text().trimmed());
    lblInterval->setText(edtInterval->text());
    CentreNumeral();
}

bool TfrmMain::ShotDueWithin(int seconds) const {
    if (!tmrInterval->isActive())
        return false;
    // The tick that finds 1 on the numeral takes the shot: n ticks from now.
    // A numeral that is no number takes none (its tick reports that).
    int n = 0;
    return TryStrToInt(lblInterval->text(), n) && n >= 1 && n <= seconds;
}
