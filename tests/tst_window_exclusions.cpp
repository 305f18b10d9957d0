#include "desktop/WindowExclusions.h"
#include "support/FakeSessionState.h"

#include <QtTest>

using Verdict = WindowExclusions::Verdict;
Q_DECLARE_METATYPE(FocusAnswer)

class TestWindowExclusions : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void emptyListAsksNothing();
    void entriesFromSetting();
};

static FocusAnswer Front(const QString& title, const QStringList& programs) {
    return FocusAnswer::Window({title, programs});
}

void TestWindowExclusions::judge_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<FocusAnswer>("front");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("detail");

    const QStringList list{QStringLiteral("password"), QStringLiteral("隐私浏览"),
                           QStringLiteral("KeePassXC")};
    QTest::newRow("title word, other case")
        << list << Front(QStringLiteral("Change PASSWORD - Settings"), {QStringLiteral("firefox")})
        << int(Verdict::Excluded) << QStringLiteral("password");
    QTest::newRow("Chinese title word")
        << list << Front(QStringLiteral("新标签页 - 隐私浏览"), {QStringLiteral("browser")})
        << int(Verdict::Excluded) << QStringLiteral("隐私浏览");
    QTest::newRow("program name, any of its names")
        << list
        << Front(QStringLiteral("Database.kdbx"),
                 {QStringLiteral("keepassxc"), QStringLiteral("KeePassXC")})
        << int(Verdict::Excluded) << QStringLiteral("KeePassXC");
    QTest::newRow("no match") << list
                              << Front(QStringLiteral("Terminal"), {QStringLiteral("xterm")})
                              << int(Verdict::Allowed) << QString();
    // A window without a title must not slip through when its program matches.
    QTest::newRow("untitled window of a listed program")
        << list << Front(QString(), {QStringLiteral("KeePassXC")}) << int(Verdict::Excluded)
        << QStringLiteral("KeePassXC");
    QTest::newRow("untitled window, unlisted program")
        << list << Front(QString(), {QStringLiteral("xterm")}) << int(Verdict::Allowed)
        << QString();
    QTest::newRow("nothing in front")
        << list << FocusAnswer::Nothing() << int(Verdict::Allowed) << QString();
    // Fail closed: a list and no way to know what is in front.
    QTest::newRow("cannot tell") << list << FocusAnswer::Unknown(QStringLiteral("why"))
                                 << int(Verdict::Unknown) << QStringLiteral("why");
    QTest::newRow("empty list, cannot tell")
        << QStringList() << FocusAnswer::Unknown(QStringLiteral("why")) << int(Verdict::Allowed)
        << QString();
    QTest::newRow("blank entries match nothing")
        << QStringList{QString(), QStringLiteral("   ")}
        << Front(QStringLiteral("Any title"), {QStringLiteral("app")}) << int(Verdict::Allowed)
        << QString();
}

void TestWindowExclusions::judge() {
    QFETCH(QStringList, entries);
    QFETCH(FocusAnswer, front);
    QFETCH(int, verdict);
    QFETCH(QString, detail);

    const WindowExclusions::Decision decision = WindowExclusions(entries).Judge(front);
    QCOMPARE(int(decision.verdict), verdict);
    QCOMPARE(decision.detail, detail);

    FakeFocusedWindow focus;
    focus.answer = front;
    QCOMPARE(int(WindowExclusions(entries).Judge(focus).verdict), verdict);
}

void TestWindowExclusions::emptyListAsksNothing() {
    FakeFocusedWindow focus;
    focus.answer = FocusAnswer::Unknown(QStringLiteral("never asked"));
    QCOMPARE(int(WindowExclusions().Judge(focus).verdict), int(Verdict::Allowed));
    QCOMPARE(focus.queries, 0);
    QCOMPARE(int(WindowExclusions({QStringLiteral("x")}).Judge(focus).verdict),
             int(Verdict::Unknown));
    QCOMPARE(focus.queries, 1);
}

void TestWindowExclusions::entriesFromSetting() {
    const WindowExclusions list =
        WindowExclusions::FromSetting(QStringLiteral(" KeePassXC |password||隐私浏览 "));
    QCOMPARE(list.Entries(), (QStringList{QStringLiteral("KeePassXC"), QStringLiteral("password"),
                                          QStringLiteral("隐私浏览")}));
    QVERIFY(WindowExclusions::FromSetting(QString()).Empty());
}

QTEST_GUILESS_MAIN(TestWindowExclusions)
#include "tst_window_exclusions.moc"
