// The watermark line: its text, font and place on the shot, and the preview.
#include "app/ufrmMain.h"

#include "capture/MarkLayout.h"
#include "common/Clock.h"
#include "settings/Conversions.h"
#include "ui/DialogProvider.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

void TfrmMain::UpdateMarkLayout() {
    LayOutMark(MarkText(FShotTime));
}

QString TfrmMain::MarkText(const QDateTime& shotTime) const {
    QString datePart;
    QString timePart;
    if (cbMarkDate->currentIndex() != 0)
        datePart = FormatDateTime(cbMarkDate->currentText(), Clock::Now(), m_formats);
    if (cbMarkTime->currentIndex() != 0)
        timePart = FormatDateTime(cbMarkTime->currentText(), shotTime, m_formats);
    return AssembleMarkText(
        edtMarkPreText->text(), cbMarkDate->currentIndex() != 0 ? &datePart : nullptr,
        cbMarkTime->currentIndex() != 0 ? &timePart : nullptr, edtMarkSufText->text());
}

void TfrmMain::LayOutMark(const QString& text) {
    // The shot's canvas takes the watermark font and draws glyphs only.
    FShotBitmap->font = markFont.ToQFont();
    FShotBitmap->color = TColorToQColor(markFont.color);
    FMarkText = text;
    const QSize extent = ShowMarkPreview(FMarkText);

    // During a shot the picture itself gives the screen's size, which saves a
    // round trip to the display server on the shot path. Between shots the
    // screen may have changed since the last picture.
    const QSize screen =
        m_shotScreen.isValid() ? m_shotScreen : m_platform.grabber->PrimaryRect().size();
    const QPoint anchor = AnchorPoint(cbMarkPosition->currentText(), screen, extent);
    FMarkX = anchor.x();
    FMarkY = anchor.y();
    FMarkX += StrToInt(edtMarkHorPix->text());
    FMarkY += StrToInt(edtMarkVerPix->text());
}

QSize TfrmMain::ShowMarkPreview(const QString& text) {
    // The extent is measured on the picture the text is drawn on, so the
    // preview, the anchor point and the drawn text agree.
    lblFullMarkText->setText(text);
    const QSize extent = FShotBitmap->TextExtent(text);
    // The preview scrolls sideways along a text wider than its box.
    lblFullMarkText->resize(extent.width() + 1, extent.height());
    return extent;
}

void TfrmMain::edtMarkPreTextChange() {
    StoreString(Setting::MarkPreText, edtMarkPreText->text());
    UpdateMarkLayout();
}

void TfrmMain::edtMarkSufTextChange() {
    StoreString(Setting::MarkSufText, edtMarkSufText->text());
    UpdateMarkLayout();
}

void TfrmMain::cbMarkDateChange() {
    StoreInteger(Setting::MarkDate, cbMarkDate->currentIndex());
    UpdateMarkLayout();
}

void TfrmMain::cbMarkTimeChange() {
    StoreInteger(Setting::MarkTime, cbMarkTime->currentIndex());
    UpdateMarkLayout();
}

void TfrmMain::cbMarkPositionChange() {
    StoreInteger(Setting::MarkPosition, cbMarkPosition->currentIndex());
    UpdateMarkLayout();
}

void TfrmMain::edtMarkHorPixChange() {
    StoreString(Setting::MarkHorPix, edtMarkHorPix->text());
    UpdateMarkLayout();
}

void TfrmMain::edtMarkVerPixChange() {
    StoreString(Setting::MarkVerPix, edtMarkVerPix->text());
    UpdateMarkLayout();
}

void TfrmMain::btnMarkColorClick() {
    if (const auto chosen = m_dialogs->PickColor(this, dlgColor1)) {
        dlgColor1 = *chosen;
        dlgFont.color = *chosen;
        markFont.color = *chosen;
        ApplyMarkFont();
        StoreString(Setting::MarkColor, ColorToString(*chosen));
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
        StoreString(Setting::MarkName, f.name);
        StoreInteger(Setting::MarkSize, f.size);
        StoreString(Setting::MarkColor, QString::number(f.color));
        dlgColor1 = f.color;
        markFont.color = f.color;
        // Only the first style is stored; the whole set holds until the
        // program ends.
        StoreString(Setting::MarkStyle, StyleToName(f.styles));
        markFont.name = f.name;
        markFont.styles = f.styles;
        markFont.size = f.size;
        ApplyMarkFont();
    }
    UpdateMarkLayout();
}
