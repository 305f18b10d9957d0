#include "capture/DateTimeFormat.h"
#include "capture/MarkLayout.h"

#include <QtTest>
#include <optional>

class TestMarkLayout : public QObject {
    Q_OBJECT

private slots:
    void lists();
    void assemble_data();
    void assemble();
    void defaultWatermark();
    void anchor_data();
    void anchor();
    void scaledMargin_data();
    void scaledMargin();
};

void TestMarkLayout::lists() {
    QCOMPARE(MarkDateItems(),
             QStringList({"不加日期", "yyyy-M-d", "yyyy.M.d", "yyyy/M/d", "yyyy-MM-dd",
                          "yyyy.MM.dd", "yyyy/MM/dd", "yyyy年M月d日", "yyyy年MM月dd日"}));
    QCOMPARE(MarkTimeItems(), QStringList({"不加时间", "HH:mm:ss", "HH时mm分ss秒"}));
    QCOMPARE(MarkPositionItems(),
             QStringList({"上左", "上中", "上右", "居中", "下左", "下中", "下右"}));
}

void TestMarkLayout::assemble_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<std::optional<QString>>("date");
    QTest::addColumn<std::optional<QString>>("time");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    const std::optional<QString> none;
    QTest::newRow("prefix and suffix only") << "A" << none << none << "B"
                                            << "A B";
    QTest::newRow("all parts") << "P" << std::optional<QString>("D") << std::optional<QString>("T")
                               << "S"
                               << "P D T S";
    QTest::newRow("empty suffix keeps its blank")
        << "P" << std::optional<QString>("D") << none << ""
        << "P D ";
    QTest::newRow("empty prefix gives a leading blank")
        << "" << std::optional<QString>("D") << none << "S"
        << " D S";
    QTest::newRow("empty part still separated")
        << "P" << std::optional<QString>("") << std::optional<QString>("T") << "S"
        << "P  T S";
    QTest::newRow("nothing at all") << "" << none << none << ""
                                    << " ";
    QTest::newRow("blanks kept") << "  A " << none << std::optional<QString>(" T ") << " B  "
                                 << "  A   T   B  ";
}

void TestMarkLayout::assemble() {
    QFETCH(QString, prefix);
    QFETCH(std::optional<QString>, date);
    QFETCH(std::optional<QString>, time);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(AssembleMarkText(prefix, date ? &*date : nullptr, time ? &*time : nullptr, suffix),
             expected);
}

void TestMarkLayout::defaultWatermark() {
    // Empty prefix and suffix, the first date and time patterns.
    const QDateTime dt(QDate(2015, 3, 7), QTime(8, 4, 9));
    const FormatSettings fs;
    const QString date = FormatDateTime(MarkDateItems().at(1), dt, fs);
    const QString time = FormatDateTime(MarkTimeItems().at(1), dt, fs);
    const QString text = AssembleMarkText(QString(), &date, &time, QString());
    QCOMPARE(text, QStringLiteral(" 2015-3-7 08:04:09 "));
    QCOMPARE(text.size(), 19);
}

static_assert(Div2(-7) == -3 && Div2(7) == 3, "halving truncates toward zero");

void TestMarkLayout::anchor_data() {
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QPoint>("expected");

    const QSize hd(1920, 1080);
    const QSize box(300, 24);
    QTest::newRow("上左") << "上左" << hd << box << QPoint(0, 0);
    QTest::newRow("上中") << "上中" << hd << box << QPoint(810, 0);
    QTest::newRow("上右") << "上右" << hd << box << QPoint(1620, 0);
    QTest::newRow("居中") << "居中" << hd << box << QPoint(810, 528);
    QTest::newRow("下左") << "下左" << hd << box << QPoint(0, 1056);
    QTest::newRow("下中") << "下中" << hd << box << QPoint(810, 1056);
    QTest::newRow("下右") << "下右" << hd << box << QPoint(1620, 1056);

    // Halving truncates toward zero, for odd differences of either sign.
    QTest::newRow("odd positive") << "居中" << QSize(1025, 769) << box << QPoint(362, 372);
    QTest::newRow("text wider than screen")
        << "居中" << QSize(1024, 768) << QSize(1031, 24) << QPoint(-3, 372);
    QTest::newRow("text taller than screen")
        << "居中" << QSize(100, 10) << QSize(107, 17) << QPoint(-3, -3);

    QTest::newRow("no selection") << "" << hd << box << QPoint(0, 0);
    QTest::newRow("unknown text") << "中" << hd << box << QPoint(0, 0);
    QTest::newRow("date item is no anchor") << "yyyy-M-d" << hd << box << QPoint(0, 0);
}

void TestMarkLayout::anchor() {
    QFETCH(QString, anchor);
    QFETCH(QSize, screen);
    QFETCH(QSize, text);
    QFETCH(QPoint, expected);
    QCOMPARE(AnchorPoint(anchor, screen, text), expected);
}

void TestMarkLayout::scaledMargin_data() {
    QTest::addColumn<int>("margin");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("expected");
    QTest::newRow("100 %") << -10 << 1.0 << -10;
    QTest::newRow("200 %") << 10 << 2.0 << 20;
    QTest::newRow("200 %, negative") << -10 << 2.0 << -20;
    QTest::newRow("150 %, half away from zero") << 7 << 1.5 << 11;
    QTest::newRow("150 %, negative half away from zero") << -7 << 1.5 << -11;
    QTest::newRow("125 %, the up-down's end") << 1000 << 1.25 << 1250;
    QTest::newRow("zero stays") << 0 << 2.0 << 0;
    // A grabber that could not tell gives no density at all: 100 %.
    QTest::newRow("scale 0") << 5 << 0.0 << 5;
    QTest::newRow("negative scale") << 5 << -2.0 << 5;
    QTest::newRow("not a number") << 5 << qQNaN() << 5;
    QTest::newRow("infinite") << 5 << qInf() << 5;
}

void TestMarkLayout::scaledMargin() {
    QFETCH(int, margin);
    QFETCH(qreal, scale);
    QFETCH(int, expected);
    QCOMPARE(ScaleMargin(margin, scale), expected);
}

QTEST_GUILESS_MAIN(TestMarkLayout)
#include "tst_marklayout.moc"
