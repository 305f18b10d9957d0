// Loading every setting into its control, and the writers of the settings
// that have no other home.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/Countdown.h"
#include "app/WatermarkPanel.h"
#include "settings/Settings.h"
#include "ui/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// An index outside the items leaves the list with no selection and no text,
// and nothing is written back: selecting runs no handler, so an index this
// version does not know (a hand edit, a later version's item) stays in the
// file until the user picks an item.
void selectIndex(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

} // namespace

void TfrmMain::LoadSettings() {
    SetEditText(ui->edtRootSavePath, ReadSetting(Setting::RootSavePath));

    const bool autoCapture = ReadTruthSetting(Setting::AutoCapture);

    const QString interval = ReadSetting(Setting::Interval);
    SetEditText(ui->edtInterval, interval);
    RestartCountdown(interval);
    ui->lblInterval->adjustSize();
    ui->udInterval->SetPosition(StrToInt(interval));

    if (autoCapture) {
        SetControlImageIndex(1);
        ui->btnControl->setToolTip(QStringLiteral("点击【停止】自动截屏！"));
        StartCountdown();
    } else {
        SetControlImageIndex(0);
        ui->btnControl->setToolTip(QStringLiteral("点击【开启】自动截屏！"));
        m_countdown->Halt();
    }

    const int picType = ReadIntegerSetting(Setting::PicType);
    const QString quality = ReadSetting(Setting::PicQuality);
    selectIndex(ui->cbbPicType, picType);
    SetEditText(ui->edtPicQuality, quality);
    ui->udPicQuality->SetPosition(StrToInt(ui->edtPicQuality->text()));

    SetEditText(ui->edtMarkPreText, ReadSetting(Setting::MarkPreText));
    selectIndex(ui->cbMarkDate, ReadIntegerSetting(Setting::MarkDate));
    selectIndex(ui->cbMarkTime, ReadIntegerSetting(Setting::MarkTime));
    SetEditText(ui->edtMarkSufText, ReadSetting(Setting::MarkSufText));

    m_mark->LoadFont();

    selectIndex(ui->cbMarkPosition, ReadIntegerSetting(Setting::MarkPosition));

    SetEditText(ui->edtMarkHorPix, ReadSetting(Setting::MarkHorPix));
    ui->udMarkHorPix->SetPosition(StrToInt(ui->edtMarkHorPix->text()));
    SetEditText(ui->edtMarkVerPix, ReadSetting(Setting::MarkVerPix));
    ui->udMarkVerPix->SetPosition(StrToInt(ui->edtMarkVerPix->text()));

    const QString show = ReadSetting(Setting::HotKeyShow);
    const QString capture = ReadSetting(Setting::HotKeyCapture);
    SetEditText(ui->edtHotKeyShow, show);
    SetEditText(ui->edtHotKeyCapture, capture);
    ui->udHotKeyShow->SetPosition(StrToInt(show));
    ui->udHotKeyCapture->SetPosition(StrToInt(capture));

    SetChecked(ui->ckbSysAutorun, ReadTruthSetting(Setting::SysAutorun));
    SetChecked(ui->chkIncludeCur, ReadTruthSetting(Setting::IncludeCur));

    // A value that names no choice is told, and the primary screen taken
    // until the user picks one.
    ui->cbbCaptureScreens->setCurrentIndex(int(ReadScreenChoice(&m_screenChoiceProblem)));
}

void TfrmMain::edtRootSavePathChange() {
    // Blanks and control characters go at both ends.
    const QString text = ui->edtRootSavePath->text();
    int begin = 0;
    int end = int(text.size());
    auto trimmable = [](QChar c) { return c.unicode() <= 0x20; };
    while (begin < end && trimmable(text.at(begin)))
        ++begin;
    while (end > begin && trimmable(text.at(end - 1)))
        --end;
    FRootPath = text.mid(begin, end - begin);
    TellIfRefused(StoreSetting(Setting::RootSavePath, FRootPath));
    for (const auto& feature : m_features)
        feature->RootChanged();
}

void TfrmMain::cbbPicTypeChange() {
    TellIfRefused(StoreSetting(Setting::PicType, ui->cbbPicType->currentIndex()));
}

void TfrmMain::cbbCaptureScreensChange() {
    TellIfRefused(StoreSetting(Setting::CaptureScreens, ui->cbbCaptureScreens->currentIndex()));
}

void TfrmMain::edtPicQualityChange() {
    TellIfRefused(StoreSetting(Setting::PicQuality, ui->edtPicQuality->text()));
}

void TfrmMain::chkIncludeCurClick() {
    TellIfRefused(StoreTruthSetting(Setting::IncludeCur, ui->chkIncludeCur->isChecked()));
}
