#include "common/AppError.h"
#include "settings/Conversions.h"

#include <QtTest>

#include <climits>

class tst_Conversions : public QObject {
    Q_OBJECT

private slots:
    void integerConversion_data();
    void integerConversion();
    void strictIntegerMessage_data();
    void strictIntegerMessage();
    void integerReadingRule_data();
    void integerReadingRule();
    void truthRule_data();
    void truthRule();
    void colourRule_data();
    void colourRule();
    void colourTable_data();
    void colourTable();
    void colourToStringWithoutName_data();
    void colourToStringWithoutName();
    void colourToQColor_data();
    void colourToQColor();
    void qcolorToColour();
    void styleRule_data();
    void styleRule();
    void styleToName_data();
    void styleToName();
};

void tst_Conversions::integerConversion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("plain") << "15" << true << 15;
    QTest::newRow("leading zero") << "015" << true << 15;
    QTest::newRow("plus") << "+15" << true << 15;
    QTest::newRow("minus") << "-15" << true << -15;
    QTest::newRow("leading blanks") << "  15" << true << 15;
    QTest::newRow("blanks then sign") << "  -7" << true << -7;
    QTest::newRow("dollar") << "$5A" << true << 0x5A;
    QTest::newRow("dollar lower") << "$5a" << true << 0x5A;
    QTest::newRow("x") << "x1F" << true << 0x1F;
    QTest::newRow("X") << "X1f" << true << 0x1F;
    QTest::newRow("0x") << "0x1F" << true << 0x1F;
    QTest::newRow("0X") << "0XfF" << true << 0xFF;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("red") << "$000000FF" << true << 255;
    QTest::newRow("max") << "2147483647" << true << INT_MAX;
    QTest::newRow("min") << "-2147483648" << true << INT_MIN;
    QTest::newRow("hex wraps to -1") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex top bit") << "$80000000" << true << INT_MIN;
    QTest::newRow("hex many leading zeros") << "$0000000000FF" << true << 255;

    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("dollar only") << "$" << false << 0;
    QTest::newRow("0x only") << "0x" << false << 0;
    QTest::newRow("trailing blank") << "15 " << false << 0;
    QTest::newRow("blank after sign") << "- 5" << false << 0;
    QTest::newRow("tab before") << "\t5" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    QTest::newRow("hex digit in decimal") << "1F" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
    QTest::newRow("full-width digits") << QString::fromUtf8("１５") << false << 0;
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٥") << false << 0;
    QTest::newRow("above max") << "2147483648" << false << 0;
    QTest::newRow("below min") << "-2147483649" << false << 0;
    QTest::newRow("hex above 32 bits") << "$100000000" << false << 0;
    QTest::newRow("huge decimal") << "99999999999999999999999" << false << 0;
}

void tst_Conversions::integerConversion() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);

    int got = 12345;
    QCOMPARE(TryStrToInt(text, got), ok);
    if (ok) {
        QCOMPARE(got, value);
        QCOMPARE(StrToInt(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToInt(text));
    }
}

void tst_Conversions::strictIntegerMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("abc") << "abc"
                         << "''abc'' is not a valid integer value";
    QTest::newRow("empty") << ""
                           << "'''' is not a valid integer value";
    QTest::newRow("percent kept") << "%1 %s"
                                  << "''%1 %s'' is not a valid integer value";
}

void tst_Conversions::strictIntegerMessage() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        StrToInt(text);
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.className(), QStringLiteral("EConvertError"));
    }
}

void tst_Conversions::integerReadingRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("def");
    QTest::addColumn<int>("value");

    // PicType as stored
    QTest::newRow("7") << "7" << 0 << 7;
    QTest::newRow("-1") << "-1" << 0 << -1;
    QTest::newRow("abc gives default") << "abc" << 0 << 0;
    QTest::newRow("0x1") << "0x1" << 0 << 1;
    QTest::newRow("0X1F") << "0X1F" << 0 << 31;
    QTest::newRow("empty gives default") << "" << 18 << 18;
    QTest::newRow("0x alone gives default") << "0x" << 5 << 5;
    QTest::newRow("dollar") << "$10" << 0 << 16;
    QTest::newRow("trailing text gives default") << "1 " << 3 << 3;
    QTest::newRow("out of range gives default") << "4294967296" << 3 << 3;
}

void tst_Conversions::integerReadingRule() {
    QFETCH(QString, text);
    QFETCH(int, def);
    QFETCH(int, value);
    QCOMPARE(ReadIntegerText(text, def), value);
}

void tst_Conversions::truthRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("value");

    QTest::newRow("true") << "true" << true << true;
    QTest::newRow("TRUE") << "TRUE" << true << true;
    QTest::newRow("True") << "True" << true << true;
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("-2") << "-2" << true << true;
    QTest::newRow("0.5") << "0.5" << true << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("FALSE") << "FALSE" << true << false;
    QTest::newRow("fAlSe") << "fAlSe" << true << false;
    QTest::newRow("0.0") << "0.0" << true << false;
    QTest::newRow("-0") << "-0" << true << false;
    QTest::newRow("yes") << "yes" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blank around True") << " True" << false << false;
    QTest::newRow("hex is no decimal number") << "$1" << false << false;
    QTest::newRow("dot alone") << "." << false << false;
}

void tst_Conversions::truthRule() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, value);
    if (valid) {
        QCOMPARE(StrToBool(text), value);
        return;
    }
    try {
        StrToBool(text);
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QLatin1Char('\'') + text + "' is not a valid boolean value");
    }
}

void tst_Conversions::colourRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("clRed") << "clRed" << true << 0x0000FF;
    QTest::newRow("clred") << "clred" << true << 0x0000FF;
    QTest::newRow("CLRED") << "CLRED" << true << 0x0000FF;
    QTest::newRow("$000000FF") << "$000000FF" << true << 0x0000FF;
    QTest::newRow("255") << "255" << true << 0x0000FF;
    QTest::newRow("0xFF") << "0xFF" << true << 0x0000FF;
    QTest::newRow("system colour by number") << "-16777201" << true << int(0xFF00000F);
    QTest::newRow("clbtnface") << "clbtnface" << true << int(0xFF00000F);
    QTest::newRow("red") << "red" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("name with blank") << "clRed " << false << 0;
}

void tst_Conversions::colourRule() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(StringToColor(text), value);
        return;
    }
    try {
        StringToColor(text);
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), "''" + text + "'' is not a valid integer value");
    }
}

void tst_Conversions::colourTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");

    const struct {
        const char* name;
        unsigned value;
    } table[] = {
        {"clBlack", 0x000000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},
        {"clMedGray", 0xA4A0A0},
        {"clScrollBar", 0xFF000000},
        {"clBackground", 0xFF000001},
        {"clActiveCaption", 0xFF000002},
        {"clInactiveCaption", 0xFF000003},
        {"clMenu", 0xFF000004},
        {"clWindow", 0xFF000005},
        {"clWindowFrame", 0xFF000006},
        {"clMenuText", 0xFF000007},
        {"clWindowText", 0xFF000008},
        {"clCaptionText", 0xFF000009},
        {"clActiveBorder", 0xFF00000A},
        {"clInactiveBorder", 0xFF00000B},
        {"clAppWorkSpace", 0xFF00000C},
        {"clHighlight", 0xFF00000D},
        {"clHighlightText", 0xFF00000E},
        {"clBtnFace", 0xFF00000F},
        {"clBtnShadow", 0xFF000010},
        {"clGrayText", 0xFF000011},
        {"clBtnText", 0xFF000012},
        {"clInactiveCaptionText", 0xFF000013},
        {"clBtnHighlight", 0xFF000014},
        {"cl3DDkShadow", 0xFF000015},
        {"cl3DLight", 0xFF000016},
        {"clInfoText", 0xFF000017},
        {"clInfoBk", 0xFF000018},
        {"clHotLight", 0xFF00001A},
        {"clGradientActiveCaption", 0xFF00001B},
        {"clGradientInactiveCaption", 0xFF00001C},
        {"clMenuHighlight", 0xFF00001D},
        {"clMenuBar", 0xFF00001E},
        {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},
    };
    for (const auto& row : table)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << static_cast<int>(row.value);
}

// Both directions for every name: a stored name gives its value, and a colour
// with exactly that value is stored under its name.
void tst_Conversions::colourTable() {
    QFETCH(QString, name);
    QFETCH(int, value);
    QCOMPARE(StringToColor(name), value);
    QCOMPARE(ColorToString(value), name);
}

void tst_Conversions::colourToStringWithoutName_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("r255 g128 b0") << 0x0080FF << "$000080FF";
    QTest::newRow("lower hex digits come out upper") << 0xABCDEF << "$00ABCDEF";
    QTest::newRow("minus one") << -1 << "$FFFFFFFF";
    QTest::newRow("unused system index") << int(0xFF000019) << "$FF000019";
}

void tst_Conversions::colourToStringWithoutName() {
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(ColorToString(value), text);
    // What is written reads back as the same colour.
    QCOMPARE(StringToColor(text), value);
}

void tst_Conversions::colourToQColor_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
    QTest::newRow("r255 g128 b0") << 0x0080FF << QColor(255, 128, 0);
    QTest::newRow("clWindowText") << int(0xFF000008) << QColor(0, 0, 0);
    QTest::newRow("clWindow") << int(0xFF000005) << QColor(255, 255, 255);
    QTest::newRow("clBtnFace") << int(0xFF00000F) << QColor(0xF0, 0xF0, 0xF0);
    QTest::newRow("clHighlight") << int(0xFF00000D) << QColor(0x00, 0x78, 0xD7);
    QTest::newRow("clMenuBar") << int(0xFF00001E) << QColor(0xF0, 0xF0, 0xF0);
    QTest::newRow("system index past the table") << int(0xFF0000FF) << QColor(0, 0, 0);
    QTest::newRow("clNone") << 0x1FFFFFFF << QColor(0, 0, 0);
    QTest::newRow("clDefault") << 0x20000000 << QColor(0, 0, 0);
}

void tst_Conversions::colourToQColor() {
    QFETCH(int, value);
    QFETCH(QColor, color);
    QCOMPARE(TColorToQColor(value), color);
}

void tst_Conversions::qcolorToColour() {
    QCOMPARE(QColorToTColor(QColor(255, 128, 0)), 0x0080FF);
    QCOMPARE(QColorToTColor(QColor(Qt::blue)), 0xFF0000);
    // Alpha and the colour model (HSV, RGB) do not leak into the value.
    QCOMPARE(QColorToTColor(QColor(12, 34, 56, 0)), 0x38220C);
    QCOMPARE(QColorToTColor(QColor(255, 128, 0).toHsv()), 0x0080FF);
    for (int value : {0x000000, 0x123456, 0xFFFFFF, 0xC0DCC0})
        QCOMPARE(QColorToTColor(TColorToQColor(value)), value);
}

void tst_Conversions::styleRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::newRow("fsBold") << "fsBold" << int(fsBold);
    QTest::newRow("fsItalic") << "fsItalic" << int(fsItalic);
    QTest::newRow("fsUnderline") << "fsUnderline" << int(fsUnderline);
    QTest::newRow("fsStrikeOut") << "fsStrikeOut" << int(fsStrikeOut);
    QTest::newRow("fsbold") << "fsbold" << 0;
    QTest::newRow("Bold") << "Bold" << 0;
    QTest::newRow("two names") << "fsBold,fsItalic" << 0;
    QTest::newRow("blank around") << " fsBold" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_Conversions::styleRule() {
    QFETCH(QString, text);
    QFETCH(int, style);
    QCOMPARE(StyleFromName(text), style);
}

void tst_Conversions::styleToName_data() {
    QTest::addColumn<int>("styles");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("bold and italic") << int(fsBold | fsItalic) << "fsBold";
    QTest::newRow("italic and underline") << int(fsItalic | fsUnderline) << "fsItalic";
    QTest::newRow("underline and strike-out") << int(fsUnderline | fsStrikeOut) << "fsUnderline";
    QTest::newRow("strike-out") << int(fsStrikeOut) << "fsStrikeOut";
}

void tst_Conversions::styleToName() {
    QFETCH(int, styles);
    QFETCH(QString, name);
    QCOMPARE(StyleToName(styles), name);
    // The stored name gives back the style it was taken from.
    if (!name.isEmpty())
        QVERIFY(styles & StyleFromName(name));
}

QTEST_GUILESS_MAIN(tst_Conversions)
#include "tst_conversions.moc"
