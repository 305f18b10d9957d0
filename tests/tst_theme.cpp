// The dark look and the pictures compiled into the program.
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void paletteColours_data();
    void paletteColours();
    void controlPalettes_data();
    void controlPalettes();
    void styleSheetLoadsWithItsPictures();
    void previewKeepsItsOwnColour();
    void controlButtonShowsOnlyItsPicture();
    void focusIsVisible_data();
    void focusIsVisible();
    void pictures_data();
    void pictures();
    void buttonFacesDiffer();
};

namespace {

const QColor kWindow(0x2D, 0x25, 0x25);
const QColor kText(0x99, 0x89, 0x89);
const QColor kListText(0x87, 0x86, 0x86);
const QColor kBar(0x1D, 0x1D, 0x1D);
const QColor kPreview(0x23, 0x1D, 0x1D);

bool Near(QRgb pixel, const QColor& colour, int tolerance = 3) {
    return qAbs(qRed(pixel) - colour.red()) <= tolerance &&
           qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The contrast ratio of two colours, as the accessibility guidelines define
// it: 1 (none) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void TestTheme::initTestCase() {
    ApplyDarkTheme(*qApp);
}

void TestTheme::paletteColours_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Window") << int(QPalette::Window) << kWindow;
    QTest::newRow("WindowText") << int(QPalette::WindowText) << kText;
    QTest::newRow("Base") << int(QPalette::Base) << QColor(Qt::black);
    QTest::newRow("Text") << int(QPalette::Text) << kText;
    QTest::newRow("ButtonText") << int(QPalette::ButtonText) << kText;
    QTest::newRow("ToolTipBase") << int(QPalette::ToolTipBase) << kBar;
}

// The application's palette carries the window's declared colours, also
// while the window is inactive (behind a dialog).
void TestTheme::paletteColours() {
    QFETCH(int, role);
    QFETCH(QColor, colour);
    const auto r = QPalette::ColorRole(role);
    const QPalette app = QApplication::palette();
    QCOMPARE(app.color(QPalette::Active, r), colour);
    QCOMPARE(app.color(QPalette::Inactive, r), colour);
    QCOMPARE(DarkPalette().color(QPalette::Active, r), colour);
}

void TestTheme::controlPalettes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("edit field") << "QLineEdit" << int(QPalette::Base) << QColor(Qt::black);
    QTest::newRow("edit text") << "QLineEdit" << int(QPalette::Text) << kText;
    // Fusion paints a closed drop-down list with the button roles.
    QTest::newRow("list face") << "QComboBox" << int(QPalette::Button) << QColor(Qt::black);
    QTest::newRow("list text") << "QComboBox" << int(QPalette::ButtonText) << kListText;
    QTest::newRow("list items") << "QComboBox" << int(QPalette::Text) << kListText;
    QTest::newRow("status bar") << "QStatusBar" << int(QPalette::Window) << kBar;
    QTest::newRow("status text") << "QStatusBar" << int(QPalette::WindowText) << kText;
}

// Without the style sheet, a control of each kind gets its colours from the
// palette alone.
void TestTheme::controlPalettes() {
    QFETCH(QString, kind);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    const QByteArray className = kind.toLatin1();
    const QPalette p = QApplication::palette(className.constData());
    QCOMPARE(p.color(QPalette::Active, QPalette::ColorRole(role)), colour);
}

void TestTheme::styleSheetLoadsWithItsPictures() {
    QFile file(QStringLiteral(":/style/dark.qss"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(file.readAll());
    QCOMPARE(qApp->styleSheet(), sheet);
    // The sheet wraps the style; without it Fusion is left.
    qApp->setStyleSheet(QString());
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    qApp->setStyleSheet(sheet);

    // A picture the sheet names but the program lacks would be drawn as nothing.
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    int pictures = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1);
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        ++pictures;
    }
    QVERIFY(pictures > 0);
}

// The watermark preview shows the chosen colour through the label's palette;
// the style sheet must neither recolour the label nor hide the box's own
// background.
void TestTheme::previewKeepsItsOwnColour() {
    QWidget window;
    window.resize(200, 100);
    auto* box = new QScrollArea(&window);
    box->setObjectName(QStringLiteral("scrlbx1"));
    box->setGeometry(0, 0, 200, 80);
    auto* label = new QLabel(QStringLiteral("水印文字"));
    QFont font = label->font();
    font.setPixelSize(30);
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(0, 0, 160, 40);
    box->setWidget(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A colour picked while the window is up.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);

    const QImage shot = box->grab().toImage();
    int red = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 160; ++x) {
            const QRgb px = shot.pixel(x, y);
            red += qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60;
        }
    }
    QVERIFY2(red > 20, "the preview text lost its own colour");
    // Behind the text and around it, the box's own colour.
    QVERIFY(Near(shot.pixel(156, 36), kPreview));
    QVERIFY(Near(shot.pixel(190, 60), kPreview));
}

void TestTheme::controlButtonShowsOnlyItsPicture() {
    QWidget window;
    window.resize(160, 160);
    auto* button = new QPushButton(&window);
    button->setObjectName(QStringLiteral("btnControl"));
    button->setGeometry(0, 0, 139, 139);
    button->setIconSize(QSize(128, 128));
    button->setIcon(QPixmap(QStringLiteral(":/images/start.png")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage shot = window.grab().toImage();
    // The corners lie outside the round picture: no frame, no face, only
    // the window behind it.
    for (const QPoint& corner : {QPoint(6, 6), QPoint(132, 6), QPoint(6, 132), QPoint(132, 132)})
        QVERIFY2(Near(shot.pixel(corner), kWindow), qPrintable(QString::number(corner.x())));
    // The picture itself is drawn in the middle.
    QVERIFY(!Near(shot.pixel(69, 30), kWindow, 20));
}

void TestTheme::focusIsVisible_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("start/stop button") << "btnControl";
    QTest::newRow("button") << "button";
    QTest::newRow("edit") << "edit";
    QTest::newRow("drop-down list") << "list";
    QTest::newRow("tab bar") << "tabs";
    QTest::newRow("check box") << "check";
}

// The control with the keyboard is marked by pixels that stand out from the
// window's colour (3:1, what a control's outline needs to be seen).
void TestTheme::focusIsVisible() {
    QFETCH(QString, kind);
    QWidget window;
    window.resize(240, 190);
    QWidget* target = nullptr;
    if (kind == QLatin1String("btnControl")) {
        auto* b = new QPushButton(&window);
        b->setObjectName(QStringLiteral("btnControl"));
        b->setIconSize(QSize(128, 128));
        b->setIcon(QPixmap(QStringLiteral(":/images/start.png")));
        b->setGeometry(5, 5, 139, 139);
        target = b;
    } else if (kind == QLatin1String("button")) {
        target = new QPushButton(QStringLiteral("手动截屏"), &window);
        target->setGeometry(5, 5, 108, 25);
    } else if (kind == QLatin1String("edit")) {
        target = new QLineEdit(QStringLiteral("10"), &window);
        target->setGeometry(5, 5, 93, 24);
    } else if (kind == QLatin1String("list")) {
        auto* c = new QComboBox(&window);
        c->addItems({QStringLiteral(".jpg"), QStringLiteral(".png")});
        c->setGeometry(5, 5, 150, 24);
        target = c;
    } else if (kind == QLatin1String("tabs")) {
        auto* t = new QTabWidget(&window);
        t->addTab(new QWidget, QStringLiteral("保存目录"));
        t->addTab(new QWidget, QStringLiteral("图片质量"));
        t->setGeometry(5, 5, 200, 120);
        target = t->tabBar();
    } else {
        target = new QCheckBox(QStringLiteral("开机自动运行"), &window);
        target->setGeometry(5, 5, 117, 22);
    }
    auto* elsewhere = new QPushButton(QStringLiteral("x"), &window);
    elsewhere->setGeometry(200, 155, 30, 25);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    elsewhere->setFocus();
    QTRY_VERIFY(elsewhere->hasFocus());
    const QImage without = target->grab().toImage();
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    const QImage with = target->grab().toImage();

    int marked = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y) &&
                Contrast(with.pixelColor(x, y), kWindow) >= 3.0)
                ++marked;
    // At least the length of a frame around a small box.
    QVERIFY2(marked >= 40, qPrintable(QString::number(marked)));
}

void TestTheme::pictures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("start") << ":/images/start.png" << QByteArray("png") << QSize(128, 128) << true;
    QTest::newRow("stop") << ":/images/stop.png" << QByteArray("png") << QSize(128, 128) << true;
    QTest::newRow("prompt") << ":/images/prompt.jpg" << QByteArray("jpeg") << QSize(483, 321)
                            << false;
}

void TestTheme::pictures() {
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);

    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);
    if (alpha) {
        // Round faces: clear outside the circle, solid in the middle.
        const int last = size.width() - 1;
        for (const QPoint& corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
    }
}

// Start is orange, stop light grey: a swapped or mislabelled file would
// show the wrong action on the button.
void TestTheme::buttonFacesDiffer() {
    // A point on the face, above the glyph.
    const QColor start = QImage(QStringLiteral(":/images/start.png")).pixelColor(64, 28);
    const QColor stop = QImage(QStringLiteral(":/images/stop.png")).pixelColor(64, 28);
    QVERIFY(start.red() > 200 && start.red() - start.blue() > 80);
    QVERIFY(qAbs(stop.red() - stop.blue()) < 12 && stop.red() > 170);
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
