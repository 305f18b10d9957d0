// Commands from other processes: a second start of the program, and
// `snapvane --shot` / `--toggle`, which do what the two hotkeys do.
#include "app/ufrmMain.h"

#include "common/Clock.h"
#include "ui/BringBack.h"

void TfrmMain::ActivateCommand() {
    // Hidden or minimised, the window comes back in its normal state.
    BringBack(this);
}

void TfrmMain::ShotCommand() {
    ShootStamped(Clock::Now());
}

void TfrmMain::ShootStamped(const QDateTime& stamp) {
    FShotTime = stamp;
    CaptureScreen();
}

void TfrmMain::ToggleCommand() {
    m_hotkeys->ToggleWindow();
}
