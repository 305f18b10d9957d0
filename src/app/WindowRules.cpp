// The window's own rules: the status-bar clock, the digits-only filter and
// the centring of the countdown numeral.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "common/Clock.h"
#include "ui/StatusPanel.h"

#include <QLabel>

void TfrmMain::tmrTimeTimer() {
    ui->statusPanel0->setText(
        QStringLiteral("时间: ") +
        FormatDateTime(QStringLiteral("yyyy-MM-dd hh:mm:ss"), Clock::Now(), m_formats));
}

void edtIntervalKeyPress(QObject* /*sender*/, QChar& key) {
    const ushort code = key.unicode();
    if (code == 8 || (code >= '0' && code <= '9'))
        return;
    key = QChar(); // discarded silently
}

void TfrmMain::CentreNumeral() {
    ui->lblInterval->adjustSize();
    // Outer width, frame included; the halving truncates toward zero.
    const int left = (frameGeometry().width() - ui->lblInterval->width()) / 2 - 20;
    ui->lblInterval->move(left, ui->lblInterval->y());
}
