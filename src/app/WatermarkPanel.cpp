// The watermark line: its text, font and place on the shot, and the preview.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "capture/MarkLayout.h"
#include "capture/ShotBitmap.h"
#include "common/Clock.h"
#include "settings/Conversions.h"
#include "ui/DialogProvider.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

void TfrmMain::UpdateMarkLayout() {
    LayOutMark(CurrentMark().Text(FShotTime, Clock::Now()));
}

MarkOrder TfrmMain::CurrentMark() const {
    MarkOrder mark;
    mark.prefix = ui->edtMarkPreText->text();
    mark.suffix = ui->edtMarkSufText->text();
    if (ui->cbMarkDate->currentIndex() != 0)
        mark.datePattern = ui->cbMarkDate->currentText();
    if (ui->cbMarkTime->currentIndex() != 0)
        mark.timePattern = ui->cbMarkTime->currentText();
    mark.formats = m_formats;
    mark.font = markFont;
    mark.anchor = ui->cbMarkPosition->currentText();
    return mark;
}

void TfrmMain::LayOutMark(const QString& text, qreal scale) {
    // The shot's canvas takes the watermark font, at the density of the
    // screen photographed, and draws glyphs only.
    m_shots->Canvas().font = markFont.ToQFont(scale);
    m_shots->Canvas().color = TColorToQColor(markFont.color);
    FMarkText = text;
    ShowMarkPreview(FMarkText);
    const QSize extent = m_shots->Canvas().TextExtent(FMarkText);

    const QSize screen = m_platform.grabber->PrimaryRect().size();
    const QPoint anchor = AnchorPoint(ui->cbMarkPosition->currentText(), screen, extent);
    FMarkX = anchor.x();
    FMarkY = anchor.y();
    // The margins are the window's pixels, as far on the shot as they look
    // in the window on that screen.
    FMarkX += ScaleMargin(StrToInt(ui->edtMarkHorPix->text()), scale);
    FMarkY += ScaleMargin(StrToInt(ui->edtMarkVerPix->text()), scale);
}

void TfrmMain::RefreshPreview() {
    // A picture drawn in the font of its request leaves the canvas in it;
    // the fields may have changed meanwhile, and the preview shows them.
    m_shots->Canvas().font = markFont.ToQFont();
    m_shots->Canvas().color = TColorToQColor(markFont.color);
    const QString now = CurrentMark().Text(FShotTime, Clock::Now());
    if (now != ui->lblFullMarkText->text())
        ShowMarkPreview(now);
}

void TfrmMain::ShowMarkPreview(const QString& text) {
    // In the window's pixels: the label draws the watermark font unscaled.
    ui->lblFullMarkText->setText(text);
    const QSize extent = TextExtentOf(markFont.ToQFont(), text);
    // The preview scrolls sideways along a text wider than its box.
    ui->lblFullMarkText->resize(extent.width() + 1, extent.height());
}

void TfrmMain::edtMarkPreTextChange() {
    TellIfRefused(StoreSetting(Setting::MarkPreText, ui->edtMarkPreText->text()));
    UpdateMarkLayout();
}

void TfrmMain::edtMarkSufTextChange() {
    TellIfRefused(StoreSetting(Setting::MarkSufText, ui->edtMarkSufText->text()));
    UpdateMarkLayout();
}

void TfrmMain::cbMarkDateChange() {
    TellIfRefused(StoreSetting(Setting::MarkDate, ui->cbMarkDate->currentIndex()));
    UpdateMarkLayout();
}

void TfrmMain::cbMarkTimeChange() {
    TellIfRefused(StoreSetting(Setting::MarkTime, ui->cbMarkTime->currentIndex()));
    UpdateMarkLayout();
}

void TfrmMain::cbMarkPositionChange() {
    TellIfRefused(StoreSetting(Setting::MarkPosition, ui->cbMarkPosition->currentIndex()));
    UpdateMarkLayout();
}

void TfrmMain::edtMarkHorPixChange() {
    TellIfRefused(StoreSetting(Setting::MarkHorPix, ui->edtMarkHorPix->text()));
    UpdateMarkLayout();
}

void TfrmMain::edtMarkVerPixChange() {
    TellIfRefused(StoreSetting(Setting::MarkVerPix, ui->edtMarkVerPix->text()));
    UpdateMarkLayout();
}

void TfrmMain::btnMarkColorClick() {
    if (const auto chosen = m_dialogs->PickColor(this, dlgColor1)) {
        dlgColor1 = *chosen;
        dlgFont.color = *chosen;
        markFont.color = *chosen;
        ApplyMarkFont();
        TellIfRefused(StoreSetting(Setting::MarkColor, ColorToString(*chosen)));
    }
    UpdateMarkLayout();
}

void TfrmMain::btnMarkFontClick() {
    const auto chosen = m_dialogs->PickFont(this, dlgFont);
    // A dialog confirmed without a change leaves the settings file alone, so
    // a value stored in another form (MarkColor=clRed) is not rewritten.
    if (chosen && *chosen != dlgFont) {
        const MarkFont& f = *chosen;
        dlgFont = f;
        TellIfRefused(StoreSetting(Setting::MarkName, f.name));
        TellIfRefused(StoreSetting(Setting::MarkSize, f.size));
        TellIfRefused(StoreSetting(Setting::MarkColor, QString::number(f.color)));
        dlgColor1 = f.color;
        markFont.color = f.color;
        // Only the first style is stored; the whole set holds until the
        // program ends.
        TellIfRefused(StoreSetting(Setting::MarkStyle, StyleToName(f.styles)));
        markFont.name = f.name;
        markFont.styles = f.styles;
        markFont.size = f.size;
        ApplyMarkFont();
    }
    UpdateMarkLayout();
}
