#pragma once

#include <QColor>
#include <QImage>
#include <QRasterWindow>

#include <vector>

class QScreen;

// A full-screen window painted in four coloured quarters, so a picture of
// the screen shows whether it holds this window the right way round.
class PatternWindow : public QRasterWindow {
public:
    static const QColor kTopLeft, kTopRight, kBottomLeft, kBottomRight;

    // Shows the window full screen (on `screen`, else where the desktop
    // puts it) and waits until it has been painted and the compositor has
    // put it on the screen.
    bool ShowAndWait(QScreen* screen = nullptr);
    // How many of the sample points (away from the quarters' borders) of
    // `picture` differ from the pattern by more than a small tolerance.
    static int Mismatches(const QImage& picture);
    // Empty when the two pictures have the same size and pixels, else how
    // many pixels differ and where.
    static QString Difference(const QImage& a, const QImage& b);
    // The smallest rectangle holding every pixel that differs between two
    // pictures of the same size; empty when none does.
    static QRect DifferingRect(const QImage& a, const QImage& b);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_painted = false;
    int m_updateRequests = 0;
};
