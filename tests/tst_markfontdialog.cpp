// The watermark's font dialog: what it opens on, what OK without a change
// gives back, and the keys that close it.
#include "ui/MarkFontDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The chooser's three fields in the order Qt builds them: face, style, size.
QList<QLineEdit*> Fields(QFontDialog& d) {
    QList<QLineEdit*> edits = d.findChildren<QLineEdit*>();
    return edits.mid(0, 3);
}

QString Shown(QFontDialog& d, int field) {
    const QList<QLineEdit*> f = Fields(d);
    return field < f.size() ? f[field]->text() : QString();
}

MarkFont Mark(const QString& name, int styles, int size) {
    return MarkFont{name, styles, size, 0x0000FF};
}

} // namespace

char* toString(const MarkFont& f) {
    return QTest::toString(QStringLiteral("%1 styles %2 size %3 colour %4")
                               .arg(f.name)
                               .arg(f.styles)
                               .arg(f.size)
                               .arg(f.color, 0, 16));
}

class TestMarkFontDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnTheWatermarkFont_data();
    void opensOnTheWatermarkFont();
    void changesComeBack();
    void keysCloseTheWholeDialog_data();
    void keysCloseTheWholeDialog();
};

void TestMarkFontDialog::initTestCase() {
    InstallFontSubstitutions();
}

void TestMarkFontDialog::opensOnTheWatermarkFont_data() {
    QTest::addColumn<MarkFont>("mark");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("size");
    // "宋体" is drawn with its substitute, and the dialog shows that face.
    QTest::newRow("default 宋体 18")
        << Mark(QStringLiteral("宋体"), 0, 18) << QStringLiteral("Noto Serif CJK SC")
        << QStringLiteral("Regular") << QStringLiteral("18");
    QTest::newRow("宋体 bold 12") << Mark(QStringLiteral("宋体"), fsBold, 12)
                                  << QStringLiteral("Noto Serif CJK SC") << QStringLiteral("Bold")
                                  << QStringLiteral("12");
    QTest::newRow("DejaVu Sans italic 9")
        << Mark(QStringLiteral("DejaVu Sans"), fsItalic, 9) << QStringLiteral("DejaVu Sans")
        << QStringLiteral("Oblique") << QStringLiteral("9");
    QTest::newRow("DejaVu Sans bold italic underline strike-out 30")
        << Mark(QStringLiteral("DejaVu Sans"), fsBold | fsItalic | fsUnderline | fsStrikeOut, 30)
        << QStringLiteral("DejaVu Sans") << QStringLiteral("Bold Oblique") << QStringLiteral("30");
    // The face has no slanted style to show; OK must still keep it slanted.
    QTest::newRow("宋体 bold italic 18")
        << Mark(QStringLiteral("宋体"), fsBold | fsItalic, 18)
        << QStringLiteral("Noto Serif CJK SC") << QString() << QStringLiteral("18");
    QTest::newRow("negative size")
        << Mark(QStringLiteral("宋体"), 0, -18) << QStringLiteral("Noto Serif CJK SC")
        << QStringLiteral("Regular") << QStringLiteral("18");
}

void TestMarkFontDialog::opensOnTheWatermarkFont() {
    QFETCH(MarkFont, mark);
    QFETCH(QString, face);
    QFETCH(QString, style);
    QFETCH(QString, size);
    // The substitute must be installed for the rows that name it.
    QCOMPARE(QFontInfo(mark.ToQFont()).family(), face);

    MarkFontDialog d(mark, nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("字体"));
    QCOMPARE(d.ColourButton()->text(), QStringLiteral("颜色..."));
    QVERIFY(d.isAncestorOf(d.ColourButton()));
    QCOMPARE(Shown(d, 0), face);
    if (!style.isEmpty())
        QCOMPARE(Shown(d, 1), style);
    QCOMPARE(Shown(d, 2), size);
    const QList<QCheckBox*> effects = d.findChildren<QCheckBox*>();
    QCOMPARE(effects.size(), 2);
    for (QCheckBox* box : effects) {
        const int flag = box == effects[0] ? fsStrikeOut : fsUnderline;
        QCOMPARE(box->isChecked(), (mark.styles & flag) != 0);
    }
    // Confirmed without a change: the very same font, name and all.
    QCOMPARE(d.Chosen(), mark);
}

void TestMarkFontDialog::changesComeBack() {
    const MarkFont mark = Mark(QStringLiteral("宋体"), fsBold | fsItalic, 18);
    MarkFontDialog d(mark, nullptr);
    // A new size alone: the face keeps its name, the styles stay.
    QFont f = d.currentFont();
    f.setPointSize(24);
    d.setCurrentFont(f);
    MarkFont expected = mark;
    expected.size = 24;
    QCOMPARE(d.Chosen(), expected);

    // Another face and underline: the face's plain name and the new flag.
    QFont g(QStringLiteral("DejaVu Sans"));
    g.setPointSize(24);
    g.setBold(true);
    g.setItalic(true);
    g.setUnderline(true);
    d.setCurrentFont(g);
    expected.name = QStringLiteral("DejaVu Sans");
    expected.styles = fsBold | fsItalic | fsUnderline;
    QCOMPARE(d.Chosen(), expected);
}

void TestMarkFontDialog::keysCloseTheWholeDialog_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter in the face list")
        << QStringLiteral("face") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter in the style list")
        << QStringLiteral("style") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Enter in the size field")
        << QStringLiteral("size") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape in the face list")
        << QStringLiteral("face") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestMarkFontDialog::keysCloseTheWholeDialog() {
    QFETCH(QString, where);
    QFETCH(int, key);
    QFETCH(int, result);
    const MarkFont mark = Mark(QStringLiteral("宋体"), 0, 18);
    MarkFontDialog d(mark, nullptr);
    bool pressed = false;
    bool chooserShownAtPress = false;
    QTimer::singleShot(0, &d, [&] {
        QWidget* target = nullptr;
        const QList<QListView*> lists = d.findChildren<QListView*>();
        if (where == QLatin1String("face"))
            target = lists.value(0);
        else if (where == QLatin1String("style"))
            target = lists.value(1);
        else
            target = Fields(d).value(2);
        QVERIFY(target);
        target->setFocus();
        chooserShownAtPress = target->isVisible();
        pressed = true;
        QTest::keyClick(target, Qt::Key(key));
        // The key must have closed the dialog; if not, end it as a failure.
        if (d.isVisible())
            static_cast<QDialog&>(d).done(-1);
    });
    const int r = d.exec();
    QVERIFY(pressed);
    QVERIFY(chooserShownAtPress);
    QCOMPARE(r, result);
    if (result == QDialog::Accepted)
        QCOMPARE(d.Chosen(), mark);
}

QTEST_MAIN(TestMarkFontDialog)
#include "tst_markfontdialog.moc"
