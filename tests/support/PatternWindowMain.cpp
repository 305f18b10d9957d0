// A window of four solid quadrants (red, green / blue, white) for capture
// tests on a Wayland desktop: what a copy of the screen must show, and where.
// The desktop finds it by its app id, "snapvane-pattern".

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class PatternWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width() / 2;
        const int h = height() / 2;
        painter.fillRect(0, 0, w, h, QColor(255, 0, 0));
        painter.fillRect(w, 0, width() - w, h, QColor(0, 255, 0));
        painter.fillRect(0, h, w, height() - h, QColor(0, 0, 255));
        painter.fillRect(w, h, width() - w, height() - h, QColor(255, 255, 255));
    }
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("snapvane-pattern"));
    PatternWindow window;
    // A fixed size: sway floats such a window from the start, so it never
    // draws at a tiled size first and lags behind being placed.
    window.setMinimumSize(QSize(400, 300));
    window.setMaximumSize(QSize(400, 300));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
