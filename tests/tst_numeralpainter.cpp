// The countdown numeral painted from images of its characters looks as the
// label would have painted it, and follows the label's font and colour.
#include "capture/MarkFont.h"
#include "ui/NumeralPainter.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

namespace {

QLabel* Numeral(QWidget* parent, const QColor& colour) {
    auto* label = new QLabel(parent);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(107);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QImage Rendered(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(QColor(0x2D, 0x25, 0x25));
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The rectangle of pixels that differ from the background (the corner pixel).
QRect InkBox(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether `actual` shows what `expected` shows, up to glyphs placed by less
// than a pixel apart: each channel of each pixel lies within the range that
// `expected` has around that pixel (3 x 3), give or take a rounding step.
// Images of glyphs go to whole pixels, while Qt may place a glyph drawn from
// its outline at a fraction of one.
bool LooksAlike(const QImage& actual, const QImage& expected, QString* why) {
    if (actual.size() != expected.size()) {
        *why = QStringLiteral("sizes differ");
        return false;
    }
    const QRect a = InkBox(actual), e = InkBox(expected);
    if (e.isEmpty() || qAbs(a.left() - e.left()) > 1 || qAbs(a.right() - e.right()) > 1 ||
        qAbs(a.top() - e.top()) > 1 || qAbs(a.bottom() - e.bottom()) > 1) {
        *why = QStringLiteral("ink at %1,%2 %3x%4, expected at %5,%6 %7x%8")
                   .arg(a.x())
                   .arg(a.y())
                   .arg(a.width())
                   .arg(a.height())
                   .arg(e.x())
                   .arg(e.y())
                   .arg(e.width())
                   .arg(e.height());
        return false;
    }
    const auto channel = [](QRgb p, int c) {
        return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
    };
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                int low = 255, high = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(qBound(0, x + dx, actual.width() - 1),
                                       qBound(0, y + dy, actual.height() - 1));
                        const int v = channel(expected.pixel(q), c);
                        low = qMin(low, v);
                        high = qMax(high, v);
                    }
                const int v = channel(actual.pixel(x, y), c);
                if (v < low - 2 || v > high + 2) {
                    *why = QStringLiteral("pixel %1,%2 is %3, expected %4 to %5")
                               .arg(x)
                               .arg(y)
                               .arg(v)
                               .arg(low)
                               .arg(high);
                    return false;
                }
            }
    return true;
}

// The regions of a widget's paint events while it is watched.
class PaintRegions final : public QObject {
public:
    explicit PaintRegions(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

class TestNumeralPainter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }
    void looksAsTheLabelPaintsIt_data();
    void looksAsTheLabelPaintsIt();
    void followsColourAndFont();
    void setTextRepaintsEveryChangedPixel_data();
    void setTextRepaintsEveryChangedPixel();
    void findsItsPainterAmongOtherChildren();
};

void TestNumeralPainter::looksAsTheLabelPaintsIt_data() {
    QTest::addColumn<QString>("text");
    for (const char* text : {"0", "1", "7", "3599", "10000000", "-12", "12345", "abc", "1a"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestNumeralPainter::looksAsTheLabelPaintsIt() {
    QFETCH(QString, text);
    QWidget window;
    QLabel* plain = Numeral(&window, QColor(0x99, 0x89, 0x89));
    QLabel* cached = Numeral(&window, QColor(0x99, 0x89, 0x89));
    new NumeralPainter(cached);
    for (int pass = 0; pass < 2; ++pass) { // the second from images made in the first
        QString why;
        QVERIFY2(LooksAlike(Rendered(cached, text), Rendered(plain, text), &why), qPrintable(why));
    }
}

void TestNumeralPainter::followsColourAndFont() {
    QWidget window;
    QLabel* plain = Numeral(&window, Qt::white);
    QLabel* cached = Numeral(&window, Qt::white);
    new NumeralPainter(cached);
    const QString text = QStringLiteral("42");
    QString why;
    QVERIFY2(LooksAlike(Rendered(cached, text), Rendered(plain, text), &why), qPrintable(why));

    for (QLabel* label : {plain, cached}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(0x7A, 0x2E, 0x3A));
        label->setPalette(p);
    }
    QVERIFY2(LooksAlike(Rendered(cached, text), Rendered(plain, text), &why), qPrintable(why));

    for (QLabel* label : {plain, cached}) {
        QFont f = label->font();
        f.setPixelSize(80);
        f.setBold(true);
        label->setFont(f);
    }
    QVERIFY2(LooksAlike(Rendered(cached, text), Rendered(plain, text), &why), qPrintable(why));
}

void TestNumeralPainter::setTextRepaintsEveryChangedPixel_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("last digit") << "3599"
                                << "3598";
    QTest::newRow("middle digit") << "1111"
                                  << "1711";
    QTest::newRow("every digit") << "10"
                                 << "09";
    QTest::newRow("sign kept") << "-1"
                               << "-7";
    QTest::newRow("one digit fewer") << "10"
                                     << "9";
}

// Whatever SetText leaves out of the repaint must look the same before and
// after: no pixel of the old text may stay on the screen.
void TestNumeralPainter::setTextRepaintsEveryChangedPixel() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QWidget window;
    window.resize(600, 200);
    QLabel* label = Numeral(&window, QColor(0x99, 0x89, 0x89));
    new NumeralPainter(label);
    label->setText(from);
    label->adjustSize();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    settle(); // the first paint, which makes the images
    const QImage before = label->grab().toImage();

    QRegion painted;
    {
        PaintRegions log(label);
        NumeralPainter::SetText(label, to);
        label->adjustSize(); // as the window does after each tick
        settle();
        painted = log.painted;
    }
    const QImage after = label->grab().toImage();
    QCOMPARE(label->text(), to);
    if (after.size() != before.size()) {
        QVERIFY((QRegion(label->rect()) - painted).isEmpty());
        return;
    }
    QRegion changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                changed += QRect(x, y, 1, 1);
    QVERIFY(!changed.isEmpty());
    const QRect stale = (changed - painted).boundingRect();
    QVERIFY2(stale.isEmpty(),
             qPrintable(QStringLiteral("changed pixels left unpainted in %1,%2 %3x%4")
                            .arg(stale.x())
                            .arg(stale.y())
                            .arg(stale.width())
                            .arg(stale.height())));
    // And only around the characters that changed: less than the whole box
    // unless every character changed.
    if (from.front() == to.front())
        QVERIFY(!(QRegion(label->rect()) - painted).isEmpty());
}

// A label may own other objects beside its painter: SetText must take the
// painter for what it is and leave a label without one to paint itself.
void TestNumeralPainter::findsItsPainterAmongOtherChildren() {
    QWidget window;
    window.resize(600, 200);
    QLabel* withPainter = Numeral(&window, QColor(0x99, 0x89, 0x89));
    QLabel* without = Numeral(&window, QColor(0x99, 0x89, 0x89));
    without->move(0, 100);
    for (QLabel* label : {withPainter, without}) {
        new QObject(label); // before the painter, so a loose lookup meets it first
        label->setText(QStringLiteral("3599"));
        label->adjustSize();
    }
    new NumeralPainter(withPainter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    PaintRegions painted(withPainter);
    NumeralPainter::SetText(withPainter, QStringLiteral("3598"));
    // No painter: taken for one, the other child would be read as one.
    NumeralPainter::SetText(without, QStringLiteral("3598"));
    QCoreApplication::processEvents();
    QCOMPARE(withPainter->text(), QStringLiteral("3598"));
    QCOMPARE(without->text(), QStringLiteral("3598"));
    // The painter was found: only the last digit was repainted.
    QVERIFY(!painted.painted.isEmpty());
    QVERIFY(!(QRegion(withPainter->rect()) - painted.painted).isEmpty());
}

QTEST_MAIN(TestNumeralPainter)
#include "tst_numeralpainter.moc"
