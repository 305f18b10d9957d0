// A check box with its number as one stored value: 0 while unchecked, the
// number (kept while unchecked) otherwise; only what the user does is told.
#include "ui/NumberOption.h"
#include "ui/UpDown.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class TestNumberOption : public QObject {
    Q_OBJECT

private slots:
    void checkBoxAndNumberAreOneValue();
    void typedNumbersOutsideTheRangeAreNotTold();
    void withoutABoxTheNumberIsTheValue();
};

namespace {

NumberOption* Days(QWidget* parent) {
    // Its name, range and number shown while off come from the key's row.
    return new NumberOption(parent, Setting::KeepDays,
                            {QStringLiteral("只保留最近"), QStringLiteral("天的截图"),
                             QStringLiteral("tip"), QStringLiteral("天数")},
                            28, 160, 90, 60);
}

} // namespace

void TestNumberOption::checkBoxAndNumberAreOneValue() {
    QWidget tab;
    NumberOption* option = Days(&tab);
    QSignalSpy changed(option, &NumberOption::Changed);
    QCOMPARE(option->First(), option->Box());

    // Stored 0: unchecked, the fallback shown greyed.
    option->SetValue(0);
    QCOMPARE(option->Value(), 0);
    QVERIFY(!option->Box()->isChecked());
    QCOMPARE(option->Number()->text(), QStringLiteral("30"));
    QVERIFY(!option->Number()->isEnabled());

    option->SetValue(7);
    QVERIFY(option->Box()->isChecked());
    QVERIFY(option->Number()->isEnabled());
    QCOMPARE(option->Number()->text(), QStringLiteral("7"));
    QCOMPARE(changed.size(), 0); // set from code: nothing told

    option->Box()->click();
    QCOMPARE(option->Value(), 0);
    QCOMPARE(option->Number()->text(), QStringLiteral("7")); // kept while unchecked
    option->Box()->click();
    QCOMPARE(option->Value(), 7);
    option->Steps()->StepUp();
    QCOMPARE(option->Value(), 8);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    QCOMPARE(changed.at(1).at(0).toInt(), 7);
    QCOMPARE(changed.at(2).at(0).toInt(), 8);

    // A stored value out of range reads as off.
    option->SetValue(5000);
    QVERIFY(!option->Box()->isChecked());
    QCOMPARE(option->Number()->text(), QStringLiteral("8"));
}

void TestNumberOption::typedNumbersOutsideTheRangeAreNotTold() {
    QWidget tab;
    NumberOption* option = Days(&tab);
    option->SetValue(30);
    QSignalSpy changed(option, &NumberOption::Changed);
    option->Number()->selectAll();
    QTest::keyClick(option->Number(), Qt::Key_Backspace);    // "" on the way
    QTest::keyClicks(option->Number(), QStringLiteral("0")); // below 1
    QCOMPARE(changed.size(), 0);
    QTest::keyClick(option->Number(), Qt::Key_Backspace);
    QTest::keyClicks(option->Number(), QStringLiteral("14"));
    QCOMPARE(changed.size(), 2); // "1", then "14"
    QCOMPARE(changed.last().at(0).toInt(), 14);
    QCOMPARE(option->Value(), 14);
    QTest::keyClicks(option->Number(), QStringLiteral("999")); // 1499, then 14999: refused
    QCOMPARE(option->Value(), 1499);
    QCOMPARE(changed.size(), 4);
}

void TestNumberOption::withoutABoxTheNumberIsTheValue() {
    QWidget tab;
    NumberOption option(&tab, "KeepEveryMinutes", false,
                        {QStringLiteral("至少每"), QStringLiteral("分钟保存一张"),
                         QStringLiteral("tip"), QStringLiteral("分钟数")},
                        1, 1440, 10, 117, 200, 60, 60);
    QVERIFY(!option.Box());
    QCOMPARE(option.First(), option.Number());
    QCOMPARE(option.Value(), 10);
    QVERIFY(option.Number()->isEnabled());
    option.SetValue(0); // out of range: the fallback
    QCOMPARE(option.Value(), 10);
    option.SetValue(60);
    QCOMPARE(option.Value(), 60);
    QCOMPARE(option.Number()->accessibleName(), QStringLiteral("分钟数"));
    option.SetEnabled(false);
    QVERIFY(!option.Number()->isEnabled());
    QCOMPARE(option.Value(), 60);
}

QTEST_MAIN(TestNumberOption)
#include "tst_numberoption.moc"
