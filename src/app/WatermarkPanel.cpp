#include "app/WatermarkPanel.h"

#include "app/ShotQueue.h"
#include "app/ufrmMainUi.h"

#include "capture/MarkLayout.h"
#include "capture/ShotBitmap.h"
#include "common/Clock.h"
#include "settings/Conversions.h"
#include "settings/Settings.h"
#include "ui/DialogProvider.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

WatermarkPanel::WatermarkPanel(Links links) : m_links(std::move(links)), ui(*m_links.ui) {
    m_font = MarkFont{QStringLiteral("Tahoma"), 0, PixelsToPoints(19), 0xFFFFFF};
    ApplyMarkFont();
    m_dialogFont = MarkFont{QStringLiteral("Tahoma"), 0, PixelsToPoints(11), 0};
    m_dialogColor = 0;
}

void WatermarkPanel::LoadFont() {
    const QString name = ReadSetting(Setting::MarkName);
    m_font.name = name;
    ApplyMarkFont();
    m_dialogFont.name = name;

    // Styles are only ever added: both fonts start without any.
    const int style = StyleFromName(ReadSetting(Setting::MarkStyle));
    m_font.styles |= style;
    ApplyMarkFont();
    m_dialogFont.styles |= style;

    const int size = ReadIntegerSetting(Setting::MarkSize);
    m_font.size = size;
    ApplyMarkFont();
    m_dialogFont.size = size;

    const QString colour = ReadSetting(Setting::MarkColor);
    m_font.color = StringToColor(colour);
    ApplyMarkFont();
    m_dialogFont.color = StringToColor(colour);
    m_dialogColor = StringToColor(colour);
}

void WatermarkPanel::ApplyMarkFont() {
    ui.lblFullMarkText->setFont(m_font.ToQFont());
    QPalette p = ui.lblFullMarkText->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(m_font.color));
    ui.lblFullMarkText->setPalette(p);
}

void WatermarkPanel::Drawn(const DrawnMark& mark) {
    m_text = mark.text;
    m_place = mark.at;
    // Every shot brings the preview up to date, its time part included.
    RefreshPreview();
}

void WatermarkPanel::UpdateMarkLayout() {
    LayOutMark(CurrentMark().Text(*m_links.shotTime, Clock::Now()));
}

MarkOrder WatermarkPanel::CurrentMark() const {
    MarkOrder mark;
    mark.prefix = ui.edtMarkPreText->text();
    mark.suffix = ui.edtMarkSufText->text();
    if (ui.cbMarkDate->currentIndex() != 0)
        mark.datePattern = ui.cbMarkDate->currentText();
    if (ui.cbMarkTime->currentIndex() != 0)
        mark.timePattern = ui.cbMarkTime->currentText();
    mark.formats = *m_links.formats;
    mark.font = m_font;
    mark.anchor = ui.cbMarkPosition->currentText();
    return mark;
}

void WatermarkPanel::LayOutMark(const QString& text) {
    // The shot's canvas takes the watermark font and draws glyphs only.
    m_links.shots->Canvas().font = m_font.ToQFont();
    m_links.shots->Canvas().color = TColorToQColor(m_font.color);
    m_text = text;
    ShowMarkPreview(m_text);
    const QSize extent = m_links.shots->Canvas().TextExtent(m_text);

    // Placed as a shot of the primary screen places it.
    MarkOrder mark = CurrentMark();
    mark.horMargin = StrToInt(ui.edtMarkHorPix->text());
    mark.verMargin = StrToInt(ui.edtMarkVerPix->text());
    m_place = mark.Place(m_links.grabber->PrimaryRect().size(), extent);
}

void WatermarkPanel::RefreshPreview() {
    // A picture drawn in the font of its request leaves the canvas in it;
    // the fields may have changed meanwhile, and the preview shows them.
    m_links.shots->Canvas().font = m_font.ToQFont();
    m_links.shots->Canvas().color = TColorToQColor(m_font.color);
    const QString now = CurrentMark().Text(*m_links.shotTime, Clock::Now());
    if (now != ui.lblFullMarkText->text())
        ShowMarkPreview(now);
}

void WatermarkPanel::ShowMarkPreview(const QString& text) {
    // In the window's pixels: the label draws the watermark font unscaled.
    ui.lblFullMarkText->setText(text);
    const QSize extent = TextExtentOf(m_font.ToQFont(), text);
    // The preview scrolls sideways along a text wider than its box.
    ui.lblFullMarkText->resize(extent.width() + 1, extent.height());
}

void WatermarkPanel::edtMarkPreTextChange() {
    m_links.tellIfRefused(StoreSetting(Setting::MarkPreText, ui.edtMarkPreText->text()));
    UpdateMarkLayout();
}

void WatermarkPanel::edtMarkSufTextChange() {
    m_links.tellIfRefused(StoreSetting(Setting::MarkSufText, ui.edtMarkSufText->text()));
    UpdateMarkLayout();
}

void WatermarkPanel::cbMarkDateChange() {
    m_links.tellIfRefused(StoreSetting(Setting::MarkDate, ui.cbMarkDate->currentIndex()));
    UpdateMarkLayout();
}

void WatermarkPanel::cbMarkTimeChange() {
    m_links.tellIfRefused(StoreSetting(Setting::MarkTime, ui.cbMarkTime->currentIndex()));
    UpdateMarkLayout();
}

void WatermarkPanel::cbMarkPositionChange() {
    m_links.tellIfRefused(StoreSetting(Setting::MarkPosition, ui.cbMarkPosition->currentIndex()));
    UpdateMarkLayout();
}

void WatermarkPanel::edtMarkHorPixChange() {
    m_links.tellIfRefused(StoreSetting(Setting::MarkHorPix, ui.edtMarkHorPix->text()));
    UpdateMarkLayout();
}

void WatermarkPanel::edtMarkVerPixChange() {
    m_links.tellIfRefused(StoreSetting(Setting::MarkVerPix, ui.edtMarkVerPix->text()));
    UpdateMarkLayout();
}

void WatermarkPanel::btnMarkColorClick() {
    if (const auto chosen = m_links.dialogs->PickColor(m_links.dialogOwner, m_dialogColor)) {
        m_dialogColor = *chosen;
        m_dialogFont.color = *chosen;
        m_font.color = *chosen;
        ApplyMarkFont();
        m_links.tellIfRefused(StoreSetting(Setting::MarkColor, ColorToString(*chosen)));
    }
    UpdateMarkLayout();
}

void WatermarkPanel::btnMarkFontClick() {
    const auto chosen = m_links.dialogs->PickFont(m_links.dialogOwner, m_dialogFont);
    // A dialog confirmed without a change leaves the settings file alone, so
    // a value stored in another form (MarkColor=clRed) is not rewritten.
    if (chosen && *chosen != m_dialogFont) {
        const MarkFont& f = *chosen;
        m_dialogFont = f;
        m_links.tellIfRefused(StoreSetting(Setting::MarkName, f.name));
        m_links.tellIfRefused(StoreSetting(Setting::MarkSize, f.size));
        m_links.tellIfRefused(StoreSetting(Setting::MarkColor, QString::number(f.color)));
        m_dialogColor = f.color;
        m_font.color = f.color;
        // Only the first style is stored; the whole set holds until the
        // program ends.
        m_links.tellIfRefused(StoreSetting(Setting::MarkStyle, StyleToName(f.styles)));
        m_font.name = f.name;
        m_font.styles = f.styles;
        m_font.size = f.size;
        ApplyMarkFont();
    }
    UpdateMarkLayout();
}
