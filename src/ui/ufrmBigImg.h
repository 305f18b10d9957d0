#pragma once

#include <QWidget>

class QLabel;
class QPixmap;

// The borderless window that shows a picture at its natural size; a click
// anywhere on it hides it.
class TfrmBigImg final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBigImg(QWidget* parent = nullptr);

    QLabel* img1;

    // Takes its own copy of `picture`, sizes the client area to it and shows
    // the window (placed on the desktop at the first showing, kept there
    // afterwards), in front.
    void ShowPicture(const QPixmap& picture);

public slots:
    void img1Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_placed = false;
};

// Where the viewer goes: centred on the desktop rectangle, never left of or
// above it; halves truncate toward zero.
QPoint ViewerPlacement(const QRect& desktop, const QSize& window);
