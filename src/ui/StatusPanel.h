#pragma once

#include <QLabel>

// A panel of the status bar. Its text is centred; a text too long for the
// panel shows its beginning and is cut at the end, and the whole of it is
// then the panel's tooltip. The panel's size never follows its text, so a
// new text repaints the panel alone.
class StatusPanel final : public QLabel {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is shown cut at the panel's present width.
    bool Elided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString ShownText() const;
};
