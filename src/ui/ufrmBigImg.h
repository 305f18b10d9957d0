#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class ImageLabel;
class QPixmap;

// The borderless window that shows a picture at its natural size; a click
// anywhere on it hides it. It is made once and shown and hidden again.
class TfrmBigImg final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBigImg(QWidget* parent = nullptr);

    // Fills the whole client area and draws the picture unscaled from the
    // top-left corner.
    ImageLabel* img1;

    // Takes its own copy of `picture`, sizes the client area to it and shows
    // the window modeless and in front. It is placed on the desktop at the
    // first showing and kept there afterwards.
    void ShowPicture(const QPixmap& picture);

public slots:
    void img1Click();

private:
    bool m_placed = false;
};

// Where the viewer goes on the desktop (all screens together): centred, but
// never left of or above it; the halves truncate toward zero.
QPoint ViewerPlacement(const QRect& desktop, const QSize& window);
