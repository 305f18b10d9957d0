#pragma once

#include <QColor>
#include <QImage>
#include <QRasterWindow>

#include <vector>

// A full-screen window painted in four coloured quarters, so a picture of
// the screen shows whether it holds this window the right way round.
class PatternWindow : public QRasterWindow {
public:
    static const QColor kTopLeft, kTopRight, kBottomLeft, kBottomRight;

    // Shows the window full screen and waits until it has been painted
    // (plus a moment for the compositor to put it on screen).
    bool ShowAndWait();
    // How many of the sample points (away from the quarters' borders) of
    // `picture` differ from the pattern by more than a small tolerance.
    static int Mismatches(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_painted = false;
};
