// Loading every setting into its control, and the writers of the settings
// that have no other home.
#include "app/ufrmMain.h"

#include "app/Countdown.h"
#include "settings/IniHelper.h"
#include "settings/SettingsDefaults.h"
#include "ui/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kMain = QStringLiteral("Main");

QString read(const QString& key, const QString& def) {
    return ReadIniString(kMain, key, def);
}

int readInteger(const QString& key, int def) {
    return ReadIniInteger(kMain, key, def);
}

// An index outside the items leaves the list with no selection and no text.
void selectIndex(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

} // namespace

void TfrmMain::LoadSettings() {
    SetEditText(edtRootSavePath, read(QStringLiteral("RootSavePath"), DefaultRootSavePath()));

    const bool autoCapture = StrToBool(read(QStringLiteral("AutoCapture"), QStringLiteral("True")));

    const QString interval = read(QStringLiteral("Interval"), QStringLiteral("15"));
    SetEditText(edtInterval, interval);
    RestartCountdown(interval);
    lblInterval->adjustSize();
    udInterval->SetPosition(StrToInt(interval));

    if (autoCapture) {
        SetControlImageIndex(1);
        btnControl->setToolTip(QStringLiteral("点击【停止】自动截屏！"));
        StartCountdown();
    } else {
        SetControlImageIndex(0);
        btnControl->setToolTip(QStringLiteral("点击【开启】自动截屏！"));
        m_countdown->Halt();
    }

    const int picType = readInteger(QStringLiteral("PicType"), 0);
    const QString quality = read(QStringLiteral("PicQuality"), QStringLiteral("90"));
    selectIndex(cbbPicType, picType);
    SetEditText(edtPicQuality, quality);
    udPicQuality->SetPosition(StrToInt(edtPicQuality->text()));

    SetEditText(edtMarkPreText, read(QStringLiteral("MarkPreText"), QString()));
    selectIndex(cbMarkDate, readInteger(QStringLiteral("MarkDate"), 1));
    selectIndex(cbMarkTime, readInteger(QStringLiteral("MarkTime"), 1));
    SetEditText(edtMarkSufText, read(QStringLiteral("MarkSufText"), QString()));

    const QString name = read(QStringLiteral("MarkName"), QStringLiteral("宋体"));
    markFont.name = name;
    ApplyMarkFont();
    dlgFont.name = name;

    // Styles are only ever added: both fonts start without any.
    const int style = StyleFromName(read(QStringLiteral("MarkStyle"), QString()));
    markFont.styles |= style;
    ApplyMarkFont();
    dlgFont.styles |= style;

    const int size = readInteger(QStringLiteral("MarkSize"), 18);
    markFont.size = size;
    ApplyMarkFont();
    dlgFont.size = size;

    const QString colour = read(QStringLiteral("MarkColor"), QStringLiteral("clRed"));
    markFont.color = StringToColor(colour);
    ApplyMarkFont();
    dlgFont.color = StringToColor(colour);
    dlgColor1 = StringToColor(colour);

    selectIndex(cbMarkPosition, readInteger(QStringLiteral("MarkPosition"), 0));

    SetEditText(edtMarkHorPix, read(QStringLiteral("MarkHorPix"), QStringLiteral("0")));
    udMarkHorPix->SetPosition(StrToInt(edtMarkHorPix->text()));
    SetEditText(edtMarkVerPix, read(QStringLiteral("MarkVerPix"), QStringLiteral("0")));
    udMarkVerPix->SetPosition(StrToInt(edtMarkVerPix->text()));

    const QString show = read(QStringLiteral("HotKeyShow"), QStringLiteral("3"));
    const QString capture = read(QStringLiteral("HotKeyCapture"), QStringLiteral("4"));
    SetEditText(edtHotKeyShow, show);
    SetEditText(edtHotKeyCapture, capture);
    udHotKeyShow->SetPosition(StrToInt(show));
    udHotKeyCapture->SetPosition(StrToInt(capture));

    // Exactly "True" checks these two; anything else leaves them unchecked.
    SetChecked(ckbSysAutorun,
               read(QStringLiteral("SysAutorun"), QStringLiteral("True")) == QLatin1String("True"));
    SetChecked(chkIncludeCur,
               read(QStringLiteral("IncludeCur"), QStringLiteral("True")) == QLatin1String("True"));
}

void TfrmMain::edtRootSavePathChange() {
    // Blanks and control characters go at both ends.
    const QString text = edtRootSavePath->text();
    int begin = 0;
    int end = int(text.size());
    auto trimmable = [](QChar c) { return c.unicode() <= 0x20; };
    while (begin < end && trimmable(text.at(begin)))
        ++begin;
    while (end > begin && trimmable(text.at(end - 1)))
        --end;
    FRootPath = text.mid(begin, end - begin);
    StoreString(QStringLiteral("RootSavePath"), FRootPath);
}

void TfrmMain::cbbPicTypeChange() {
    StoreInteger(QStringLiteral("PicType"), cbbPicType->currentIndex());
}

void TfrmMain::edtPicQualityChange() {
    StoreString(QStringLiteral("PicQuality"), edtPicQuality->text());
}

void TfrmMain::chkIncludeCurClick() {
    StoreString(QStringLiteral("IncludeCur"),
                chkIncludeCur->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}
