// One shot: its description at the moment it is asked for, handed to the
// shot queue, and what the window shows of it; and the manual shot.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/WatermarkPanel.h"

#include "capture/JpegEncoder.h"
#include "capture/ShotBitmap.h"
#include "capture/ShotFiles.h"
#include "common/Clock.h"
#include "settings/Conversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QThread>

namespace {

const QString kNoPointer = QStringLiteral("此桌面上的截屏方式无法包含鼠标指针");

} // namespace

void TfrmMain::ConnectShots() {
    m_shots = std::make_unique<ShotQueue>(m_platform.grabber.get());
    m_shots->message = [this](const QString& text) { SetMessage(text); };
    m_shots->drawn = [this](const DrawnMark& mark) {
        m_mark->Drawn(mark);
        SetMessage(QStringLiteral(" 截屏成功 (时间: ") +
                   FormatDateTime(m_formats.longTimeFormat, Clock::Now(), m_formats) +
                   QLatin1Char(')'));
    };
    m_shots->openFolder = [this](const QString& folder) { m_platform.shell->Open(folder); };
    m_shots->pointerUnsupported = [this] {
        // Said where the user looks for it: at the option and in the status
        // bar.
        ui->chkIncludeCur->setToolTip(kNoPointer);
        AddMessage(kNoPointer);
    };
    m_shots->settled = [this] {
        m_mark->RefreshPreview();
        // A desktop's way of reading the screen may be found only now.
        NoteScreenChoices();
    };
}

void TfrmMain::CaptureScreen(ShotOrigin origin) {
    m_shots->Ask(origin, [this] { return DescribeShot(); });
}

ShotOrder TfrmMain::DescribeShot() const {
    ShotOrder order;
    order.stamp = FShotTime;
    order.clock = Clock::Now();
    order.root = FRootPath;
    order.picType = ui->cbbPicType->currentText();
    order.quality = ui->edtPicQuality->text();
    order.includePointer = ui->chkIncludeCur->isChecked();
    order.screens = ChosenScreens();
    order.mark = m_mark->CurrentMark();
    order.mark.horMargin = StrToInt(ui->edtMarkHorPix->text());
    order.mark.verMargin = StrToInt(ui->edtMarkVerPix->text());
    return order;
}

void TfrmMain::AddMessage(const QString& text) {
    SetMessage(Message().isEmpty() ? text : Message() + QStringLiteral("; ") + text);
}

ScreenChoice TfrmMain::ChosenScreens() const {
    return ScreenChoiceFromIndex(ui->cbbCaptureScreens->currentIndex())
        .value_or(ScreenChoice::Primary);
}

void TfrmMain::NoteScreenChoices() {
    auto* model = qobject_cast<QStandardItemModel*>(ui->cbbCaptureScreens->model());
    if (!model)
        return;
    for (int i = 0; i < model->rowCount(); ++i) {
        const QString why = m_platform.grabber->CannotTake(static_cast<ScreenChoice>(i));
        QStandardItem* item = model->item(i);
        item->setEnabled(why.isEmpty());
        item->setToolTip(why);
    }
}

void TfrmMain::btnCapClick() {
    showMinimized();
    QThread::msleep(10);
    FShotTime = Clock::Now();
    // The day's folder opens once the picture is in it.
    m_shots->OpenFolderAfterNext();
    CaptureScreen();
}
