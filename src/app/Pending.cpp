// Members whose subsystems are still being built. Each definition moves to
// its subsystem's file when that subsystem lands; this file then goes.
#include "app/ufrmMain.h"

#include "common/AppError.h"

namespace {
[[noreturn]] void pending(const char* what) {
    throw AppError(QStringLiteral("%1 is not available yet").arg(QLatin1String(what)));
}
} // namespace

void TfrmMain::ApplyHotKey(const QString&, QLineEdit*, QLineEdit*) {}
void TfrmMain::WMHotKey(int, int) {
    pending("WMHotKey");
}
void TfrmMain::ToggleMainWindow() {
    pending("ToggleMainWindow");
}
void TfrmMain::edtHotKeyShowChange() {}
void TfrmMain::edtHotKeyCaptureChange() {}
void TfrmMain::btnBrowserFolderClick() {
    pending("btnBrowserFolderClick");
}
void TfrmMain::btnOpenRootFolderClick() {
    pending("btnOpenRootFolderClick");
}
void TfrmMain::btnOpenTodayFolderClick() {
    pending("btnOpenTodayFolderClick");
}
void TfrmMain::btnCleanTodayPicClick() {
    pending("btnCleanTodayPicClick");
}
bool TfrmMain::ConfirmMsg(const QString&) {
    pending("ConfirmMsg");
}
