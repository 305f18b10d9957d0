#include "capture/MarkFont.h"
#include "capture/ShotBitmap.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

const QRgb kBackground = qRgb(0, 0, 0);

// The rectangle of pixels that differ from the background, and their count.
struct Ink {
    QRect box;
    int pixels = 0;
    bool sawExactColour = false;
};

Ink FindInk(const QImage& img, QRgb colour) {
    Ink ink;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) | 0xff000000u;
            if (p == kBackground)
                continue;
            ++ink.pixels;
            ink.sawExactColour = ink.sawExactColour || p == (colour | 0xff000000u);
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    if (ink.pixels)
        ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

ShotBitmap Canvas(const QSize& size, const MarkFont& mark) {
    ShotBitmap bmp;
    bmp.image = QImage(size, QImage::Format_RGB32);
    bmp.image.fill(kBackground);
    bmp.font = mark.ToQFont();
    bmp.color =
        QColor::fromRgb(mark.color & 0xFF, (mark.color >> 8) & 0xFF, (mark.color >> 16) & 0xFF);
    return bmp;
}

MarkFont Mark(const QString& name, int size, int styles) {
    MarkFont m;
    m.name = name;
    m.size = size;
    m.styles = styles;
    m.color = 0x00FFFFFF;
    return m;
}

} // namespace

class TestMarkFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pointsToPixels_data();
    void pointsToPixels();
    void pointsToPixelsOnDenserScreens_data();
    void pointsToPixelsOnDenserScreens();
    void drawnSizeFollowsTheScreen();
    void pixelsToPoints_data();
    void pixelsToPoints();
    void toQFont();
    void setFrom();
    void substitutesDrawTheText_data();
    void substitutesDrawTheText();
    void chineseTextHasGlyphs_data();
    void chineseTextHasGlyphs();
    void textCoversItsExtent_data();
    void textCoversItsExtent();
    void extentWithoutPicture();
    void drawingIsClipped();
    void drawsInWrappedMemory();
};

void TestMarkFont::initTestCase() {
    InstallFontSubstitutions();
}

void TestMarkFont::pointsToPixels_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::newRow("18") << 18 << 24;
    QTest::newRow("8 (10.67)") << 8 << 11;
    QTest::newRow("10 (13.33)") << 10 << 13;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-8 (-10.67)") << -8 << -11;
}

void TestMarkFont::pointsToPixels() {
    QFETCH(int, points);
    QFETCH(int, pixels);
    QCOMPARE(PointsToPixels(points), pixels);
}

void TestMarkFont::pointsToPixelsOnDenserScreens_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("pixels");
    QTest::newRow("40 at 96 dpi (53.33)") << 40 << 1.0 << 53;
    QTest::newRow("40 at 192 dpi (106.67)") << 40 << 2.0 << 107;
    QTest::newRow("12 at 144 dpi") << 12 << 1.5 << 24;
    QTest::newRow("9 at 120 dpi") << 9 << 1.25 << 15;
    QTest::newRow("10 at 168 dpi (23.33)") << 10 << 1.75 << 23;
    QTest::newRow("8 at 288 dpi") << 8 << 3.0 << 32;
    // No density known: 96 dpi.
    QTest::newRow("scale 0") << 18 << 0.0 << 24;
    QTest::newRow("not a number") << 18 << qQNaN() << 24;
}

void TestMarkFont::pointsToPixelsOnDenserScreens() {
    QFETCH(int, points);
    QFETCH(qreal, scale);
    QFETCH(int, pixels);
    QCOMPARE(PointsToPixels(points, scale), pixels);
    QCOMPARE(Mark(QStringLiteral("宋体"), points, fsBold).ToQFont(scale).pixelSize(), pixels);
}

// A size in points is the same physical size on every screen: on a screen
// of twice the density its letters are twice as many pixels high, and the
// extent the anchor uses grows with them.
void TestMarkFont::drawnSizeFollowsTheScreen() {
    const QString text = QStringLiteral("M");
    const auto draw = [&](qreal scale) {
        ShotBitmap bmp = Canvas(QSize(400, 200), Mark(QStringLiteral("Tahoma"), 40, 0));
        bmp.font = Mark(QStringLiteral("Tahoma"), 40, 0).ToQFont(scale);
        bmp.TextOut(10, 10, text);
        return std::make_pair(FindInk(bmp.image, 0xFFFFFF).box, bmp.TextExtent(text));
    };
    const auto [ink1, extent1] = draw(1.0);
    const auto [ink2, extent2] = draw(2.0);
    // A capital M of 40 points: about 38 px at 96 dpi, about 78 at 192.
    QVERIFY2(ink1.height() >= 36 && ink1.height() <= 41,
             qPrintable(QString::number(ink1.height())));
    QVERIFY2(std::abs(ink2.height() - 2 * ink1.height()) <= 2,
             qPrintable(QStringLiteral("%1 against %2").arg(ink2.height()).arg(ink1.height())));
    QVERIFY2(std::abs(ink2.width() - 2 * ink1.width()) <= 2,
             qPrintable(QStringLiteral("%1 against %2").arg(ink2.width()).arg(ink1.width())));
    QVERIFY(std::abs(extent2.height() - 2 * extent1.height()) <= 2);
    QVERIFY(std::abs(extent2.width() - 2 * extent1.width()) <= 2);
}

void TestMarkFont::pixelsToPoints_data() {
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("points");
    QTest::newRow("24") << 24 << 18;
    QTest::newRow("2 (1.5 rounds up)") << 2 << 2;
    QTest::newRow("6 (4.5 rounds up)") << 6 << 5;
    QTest::newRow("5 (3.75)") << 5 << 4;
    QTest::newRow("-2 (-1.5 rounds down)") << -2 << -2;
    QTest::newRow("13 (9.75)") << 13 << 10;
}

void TestMarkFont::pixelsToPoints() {
    QFETCH(int, pixels);
    QFETCH(int, points);
    QCOMPARE(PixelsToPoints(pixels), points);
}

void TestMarkFont::toQFont() {
    const QFont f = Mark(QStringLiteral("宋体"), 18, fsBold | fsUnderline).ToQFont();
    QCOMPARE(f.family(), QStringLiteral("宋体"));
    QCOMPARE(f.pixelSize(), 24);
    QVERIFY(f.bold());
    QVERIFY(!f.italic());
    QVERIFY(f.underline());
    QVERIFY(!f.strikeOut());

    const QFont g = Mark(QStringLiteral("Tahoma"), 9, fsItalic | fsStrikeOut).ToQFont();
    QCOMPARE(g.pixelSize(), 12);
    QVERIFY(!g.bold());
    QVERIFY(g.italic());
    QVERIFY(!g.underline());
    QVERIFY(g.strikeOut());

    // A size that names no height still gives a drawable font.
    QVERIFY(Mark(QStringLiteral("Tahoma"), 0, 0).ToQFont().pixelSize() >= 1);
    QCOMPARE(Mark(QStringLiteral("Tahoma"), -18, 0).ToQFont().pixelSize(), 24);
}

void TestMarkFont::setFrom() {
    // Every size and style survives the way to a QFont and back; the colour
    // is not the font's business.
    for (int styles = 0; styles < 16; ++styles)
        for (const int size : {5, 8, 9, 10, 11, 18, 72}) {
            const MarkFont original = Mark(QStringLiteral("宋体"), size, styles);
            MarkFont copy;
            copy.color = 0x123456;
            copy.SetFrom(original.ToQFont());
            QCOMPARE(copy.name, original.name);
            QCOMPARE(copy.styles, original.styles);
            QCOMPARE(copy.size, original.size);
            QCOMPARE(copy.color, 0x123456);
        }

    // A dialog may hand back a font sized in points.
    QFont pointFont(QStringLiteral("DejaVu Sans"));
    pointFont.setPointSize(12);
    pointFont.setItalic(true);
    MarkFont m;
    m.SetFrom(pointFont);
    QCOMPARE(m.name, QStringLiteral("DejaVu Sans"));
    QCOMPARE(m.size, 12);
    QCOMPARE(m.styles, int(fsItalic));
}

void TestMarkFont::substitutesDrawTheText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("text");
    QTest::newRow("宋体") << "宋体"
                          << "Noto Serif CJK SC"
                          << "水印 Ag 2015-3-7";
    QTest::newRow("Tahoma") << "Tahoma"
                            << "DejaVu Sans"
                            << "Ag 2015-3-7 08:04:09";
}

// A face the program names draws exactly as the installed face that stands in
// for it.
void TestMarkFont::substitutesDrawTheText() {
    QFETCH(QString, name);
    QFETCH(QString, installed);
    QFETCH(QString, text);
    ShotBitmap named = Canvas(QSize(300, 40), Mark(name, 14, 0));
    ShotBitmap direct = Canvas(QSize(300, 40), Mark(installed, 14, 0));
    named.TextOut(2, 2, text);
    direct.TextOut(2, 2, text);
    QVERIFY(FindInk(named.image, 0xFFFFFF).pixels > 0);
    QCOMPARE(named.image, direct.image);
    QCOMPARE(named.TextExtent(text), direct.TextExtent(text));
}

void TestMarkFont::chineseTextHasGlyphs_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("window's face") << "Tahoma";
    QTest::newRow("watermark's face") << "宋体";
}

// The program's Chinese texts find a face with their glyphs through the
// substitutes and fallbacks: none is drawn as a box.
void TestMarkFont::chineseTextHasGlyphs() {
    QFETCH(QString, name);
    const QString text = QStringLiteral("青禾快照保存根目录截屏成功");
    QTextLayout layout(text, Mark(name, 12, 0).ToQFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 index : run.glyphIndexes())
            QVERIFY2(index != 0, qPrintable(run.rawFont().familyName()));
        glyphs += run.glyphIndexes().size();
    }
    QCOMPARE(glyphs, text.size());
}

void TestMarkFont::textCoversItsExtent_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("styles");
    QTest::addColumn<QString>("text");
    QTest::newRow("宋体 18") << "宋体" << 18 << 0 << "水印2015年3月7日 08:04:09";
    QTest::newRow("宋体 12 bold") << "宋体" << 12 << int(fsBold) << "截屏2015-3-7";
    QTest::newRow("宋体 underlined") << "宋体" << 15 << int(fsUnderline) << "水印 08时04分09秒";
    QTest::newRow("Tahoma 9") << "Tahoma" << 9 << 0 << "2015.03.07 08:04:09";
}

// The box that TextExtent reports is where the text lands: the anchor
// arithmetic and the preview rely on it.
void TestMarkFont::textCoversItsExtent() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, styles);
    QFETCH(QString, text);
    const MarkFont mark = Mark(name, size, styles);
    ShotBitmap bmp = Canvas(QSize(640, 120), mark);
    const QSize extent = bmp.TextExtent(text);
    const int x = 17, y = 23;
    bmp.TextOut(x, y, text);

    const Ink ink = FindInk(bmp.image, 0xFFFFFF);
    const QRect box(QPoint(x, y), extent);
    QVERIFY(ink.pixels > 0);
    QVERIFY(ink.sawExactColour);
    QVERIFY2(box.contains(ink.box),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside box %5,%6 %7x%8")
                            .arg(ink.box.x())
                            .arg(ink.box.y())
                            .arg(ink.box.width())
                            .arg(ink.box.height())
                            .arg(x)
                            .arg(y)
                            .arg(extent.width())
                            .arg(extent.height())));
    // The ink reaches across the box, up to the glyphs' side bearings.
    QVERIFY2(ink.box.left() - box.left() <= 3, qPrintable(QString::number(ink.box.left())));
    QVERIFY2(box.right() - ink.box.right() <= 3, qPrintable(QString::number(ink.box.right())));
    // Glyphs only: the background between them is left alone.
    QVERIFY(ink.pixels < extent.width() * extent.height() / 2);

    // The preview label lays its text out from the top-left corner of its
    // box; the shot must show the same pixels there.
    ShotBitmap asLabel = Canvas(bmp.image.size(), mark);
    {
        QPainter p(&asLabel.image);
        p.setFont(asLabel.font);
        p.setPen(asLabel.color);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    QCOMPARE(bmp.image, asLabel.image);
}

void TestMarkFont::extentWithoutPicture() {
    ShotBitmap bmp;
    bmp.font = Mark(QStringLiteral("宋体"), 18, 0).ToQFont();
    const QString text = QStringLiteral(" 2015-3-7 08:04:09 ");
    const QSize before = bmp.TextExtent(text);
    QVERIFY(before.width() > 0 && before.height() >= 24);
    bmp.image = QImage(800, 60, QImage::Format_RGB32);
    QCOMPARE(bmp.TextExtent(text), before);
    // Drawing on no picture does nothing.
    ShotBitmap empty;
    empty.TextOut(0, 0, text);
    QVERIFY(empty.image.isNull());
}

// Drawn partly off a small picture, the text shows exactly the part that the
// same drawing shows on a picture large enough to hold it.
void TestMarkFont::drawingIsClipped() {
    const MarkFont mark = Mark(QStringLiteral("宋体"), 18, 0);
    const QString text = QStringLiteral("水印 2015-3-7 08:04:09");
    ShotBitmap large = Canvas(QSize(400, 120), mark);
    large.TextOut(60, 50, text);
    ShotBitmap small = Canvas(QSize(100, 40), mark);
    small.TextOut(-40, -10, text);
    QVERIFY(FindInk(small.image, 0xFFFFFF).pixels > 0);
    QCOMPARE(small.image, large.image.copy(100, 60, 100, 40));
}

// The picture may wrap memory that the screen grabber owns: the text must end
// up there, not in a copy.
void TestMarkFont::drawsInWrappedMemory() {
    const int w = 200, h = 40;
    std::vector<uchar> memory(std::size_t(w) * h * 4, 0);
    ShotBitmap bmp;
    bmp.image = QImage(memory.data(), w, h, w * 4, QImage::Format_RGB32);
    bmp.font = Mark(QStringLiteral("Tahoma"), 12, 0).ToQFont();
    bmp.color = Qt::white;
    bmp.TextOut(2, 2, QStringLiteral("08:04:09"));
    QCOMPARE(static_cast<const void*>(bmp.image.constBits()),
             static_cast<const void*>(memory.data()));
    const auto touched = std::count_if(memory.begin(), memory.end(), [](uchar b) { return b; });
    QVERIFY(touched > 0);
}

QTEST_MAIN(TestMarkFont)
#include "tst_markfont.moc"
