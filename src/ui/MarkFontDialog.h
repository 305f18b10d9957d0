#pragma once

#include "capture/MarkFont.h"

#include <QFont>
#include <QFontDialog>

class QPushButton;

// The watermark's font dialog: Qt's own font chooser, with a colour button
// among its effects. It opens on the watermark font (a face the program
// names but the system lacks, such as "宋体", shows as the face drawn in its
// place), and what the user leaves alone comes back exactly as it went in.
class MarkFontDialog final : public QFontDialog {
    Q_OBJECT
public:
    MarkFontDialog(const MarkFont& initial, QWidget* parent);
    // The font as chosen: face, styles, size and colour.
    MarkFont Chosen() const;
    QPushButton* ColourButton() const { return m_colourButton; }

private:
    void PickColour();
    void PaintSwatch();

    MarkFont m_initial;
    QFont m_opened; // the chooser's own font right after opening
    TColor m_colour;
    QPushButton* m_colourButton;
};
