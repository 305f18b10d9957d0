#include "support/PatternWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <cstdlib>

const QColor PatternWindow::kTopLeft(0xd0, 0x30, 0x30);
const QColor PatternWindow::kTopRight(0x30, 0xb0, 0x40);
const QColor PatternWindow::kBottomLeft(0x30, 0x50, 0xd0);
const QColor PatternWindow::kBottomRight(0xe0, 0xc0, 0x20);

void PatternWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(0, 0, w / 2, h / 2, kTopLeft);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, kTopRight);
    p.fillRect(0, h / 2, w / 2, h - h / 2, kBottomLeft);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kBottomRight);
    m_painted = true;
}

bool PatternWindow::ShowAndWait(QScreen* screen) {
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
    if (!QTest::qWaitForWindowExposed(this, 60000))
        return false;
    if (!QTest::qWaitFor([this] { return m_painted; }, 60000))
        return false;
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        // Nothing says when the frame is on the screen: a moment for it.
        QTest::qWait(700);
        return true;
    }
    // A Wayland compositor asks for the next frame (a frame callback, which
    // Qt hands on as an update request) once it has used the last one; after
    // two such rounds the painted frame is on the screen, however busy the
    // machine.
    for (int round = 0; round < 2; ++round) {
        const int seen = m_updateRequests;
        requestUpdate();
        if (!QTest::qWaitFor([&] { return m_updateRequests > seen; }, 60000))
            return false;
    }
    return true;
}

bool PatternWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest)
        ++m_updateRequests;
    return QRasterWindow::event(event);
}

int PatternWindow::Mismatches(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    if (w < 8 || h < 8)
        return -1;
    struct Sample {
        double x, y;
        QColor colour;
    };
    const std::vector<Sample> samples{{0.25, 0.25, kTopLeft},    {0.75, 0.25, kTopRight},
                                      {0.25, 0.75, kBottomLeft}, {0.75, 0.75, kBottomRight},
                                      {0.05, 0.45, kTopLeft},    {0.95, 0.05, kTopRight},
                                      {0.05, 0.95, kBottomLeft}, {0.55, 0.55, kBottomRight}};
    int bad = 0;
    for (const Sample& s : samples) {
        const QColor got = picture.pixelColor(static_cast<int>(s.x * w), static_cast<int>(s.y * h));
        const int d = std::abs(got.red() - s.colour.red()) +
                      std::abs(got.green() - s.colour.green()) +
                      std::abs(got.blue() - s.colour.blue());
        if (d > 12) {
            qWarning() << "at" << s.x << s.y << "got" << got.name() << "want" << s.colour.name();
            ++bad;
        }
    }
    return bad;
}

QString PatternWindow::Difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    const QRect where = DifferingRect(a, b);
    if (where.isEmpty())
        return {};
    return QStringLiteral("pixels differ within %1x%2+%3+%4")
        .arg(where.width())
        .arg(where.height())
        .arg(where.x())
        .arg(where.y());
}

QRect PatternWindow::DifferingRect(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    QRect where;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < std::min(x.width(), y.width()); ++col)
            if ((p[col] & 0xffffff) != (q[col] & 0xffffff))
                where |= QRect(col, row, 1, 1);
    }
    return where;
}
