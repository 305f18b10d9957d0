#pragma once

#include "capture/DateTimeFormat.h"
#include "capture/MarkFont.h"
#include "capture/ShotOrder.h"
#include "capture/ShotWriter.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <functional>

class DialogProvider;
class QWidget;
class ScreenGrabber;
class ShotQueue;
struct TfrmMainUi;

// The watermark tab ("水印设置") of the main window: its fields' handlers
// (which keep their fixed names), the font and colour dialogs, the preview,
// and where the line lands on a shot of the primary screen. The window holds
// one; the fields are the window's controls.
class WatermarkPanel final {
public:
    // What the panel works with; everything outlives it.
    struct Links {
        const TfrmMainUi* ui = nullptr;
        QWidget* dialogOwner = nullptr;
        DialogProvider* dialogs = nullptr;
        ScreenGrabber* grabber = nullptr;
        ShotQueue* shots = nullptr;
        const FormatSettings* formats = nullptr;
        // The stamp of the latest shot asked for: the preview's time part.
        const QDateTime* shotTime = nullptr;
        // Takes a store's result; a refused write is told.
        std::function<void(bool stored)> tellIfRefused;
    };

    explicit WatermarkPanel(Links links);
    WatermarkPanel(const WatermarkPanel&) = delete;
    WatermarkPanel& operator=(const WatermarkPanel&) = delete;

    // ---- handlers ----
    void edtMarkPreTextChange();
    void edtMarkSufTextChange();
    void cbMarkDateChange();
    void cbMarkTimeChange();
    void cbMarkPositionChange();
    void edtMarkHorPixChange();
    void edtMarkVerPixChange();
    void btnMarkColorClick();
    void btnMarkFontClick();

    // Reads the font keys in turn (name, style, size, colour) into the
    // watermark font and the dialogs' starting points. A colour that is no
    // colour throws, the keys before it taken.
    void LoadFont();
    // Lays the watermark out again for the fields as they are now.
    void UpdateMarkLayout();
    // The watermark as the fields set it, margins left at 0.
    MarkOrder CurrentMark() const;
    // After a picture: the shot canvas and the preview follow the fields again.
    void RefreshPreview();
    // A picture was written with `mark`: it is the line last drawn.
    void Drawn(const DrawnMark& mark);

    // The watermark line last laid out or drawn, and its top-left corner.
    const QString& MarkText() const { return m_text; }
    QPoint MarkPlace() const { return m_place; }
    // The font the watermark is drawn in.
    const MarkFont& WatermarkFont() const { return m_font; }

private:
    // Places `text` on the primary screen by the position and margin fields.
    void LayOutMark(const QString& text);
    // Shows `text` in the preview.
    void ShowMarkPreview(const QString& text);
    // Applies the watermark font to the preview.
    void ApplyMarkFont();

    Links m_links;
    const TfrmMainUi& ui;
    QString m_text;
    QPoint m_place;
    MarkFont m_font;          // the watermark font: the preview's font
    MarkFont m_dialogFont;    // the font the font dialog opens on
    TColor m_dialogColor = 0; // the colour the colour dialog opens on
};
