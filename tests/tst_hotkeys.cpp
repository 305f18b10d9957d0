// The two global hotkeys of the main window on a fake hotkey service:
// applying a field's number, what a press does, and showing or hiding the
// window.
#include "app/ufrmMain.h"
#include "support/TestSupport.h"
#include "ui/UpDown.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

struct Window {
    static quint16 HotKeyAtom(TfrmMain& w) { return w.Hotkeys().HotKeyId(); }
};

namespace {

constexpr int Ctrl = HotkeyService::ModControl;
constexpr int Shift = HotkeyService::ModShift;
constexpr int VkF(int n) {
    return HotkeyService::VkF1 + n - 1;
}

// The pictures a hotkey shot wrote on the fixture's day.
QStringList pictures(const WindowFixture& fx) {
    return QDir(fx.Dir() + QStringLiteral("/shots/2015-12-22")).entryList(QDir::Files);
}

// An idle window whose pictures go into the fixture's folder.
std::unique_ptr<TfrmMain> window(WindowFixture& fx, const QStringList& more = {}) {
    fx.WriteConfig(
        QStringList{QStringLiteral("RootSavePath=") + fx.Dir() + QStringLiteral("/shots/"),
                    QStringLiteral("AutoCapture=False")} +
        more);
    return fx.MakeWindow();
}

QLineEdit* field(TfrmMain& w, const QString& name) {
    return name == QLatin1String("show") ? Control<QLineEdit>(w, "edtHotKeyShow")
                                         : Control<QLineEdit>(w, "edtHotKeyCapture");
}

} // namespace

class TestHotkeys : public QObject {
    Q_OBJECT
private slots:
    void firstStart();
    void applying_data();
    void applying();
    void heldElsewhereIsAFailure();
    void refusedWriteIsAFailure();
    void desktopTakesKeyBack();
    void steppingKeepsOnlyTheFieldsKeys();
    void presses_data();
    void presses();
    void hotkeyShotIsStampedAndLeavesWindowAlone();
    void toggleHidesAndShowsNormal();
    void fieldThatIsNoNumber();
    void swappedStoredKeysBothWork();
};

void TestHotkeys::firstStart() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{3, 4}));
    QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("3"));
    QCOMPARE(StoredSetting("HotKeyCapture"), QStringLiteral("4"));
    QCOMPARE(w->Message(), QStringLiteral("全局热键设置成功！"));
    // The capture key is applied last at start-up.
    QCOMPARE(Window::HotKeyAtom(*w), fx.fakes.hotkeys->IdForName(QStringLiteral("HotKeyCapture")));
}

void TestHotkeys::applying_data() {
    QTest::addColumn<QStringList>("edits"); // "show=5", "capture=3", ... in turn
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("showText");
    QTest::addColumn<QString>("storedShow");
    QTest::addColumn<QString>("storedCapture");
    QTest::addColumn<QList<int>>("held");

    const QString ok = QStringLiteral("全局热键设置成功！");
    const QString same = QStringLiteral("两个热键不能相同！");
    const QString range = QStringLiteral("F 热键只能在 F3~F12 范围！");

    QTest::newRow("show 5") << QStringList{"show=5"} << ok << "5"
                            << "5"
                            << "4" << QList<int>{4, 5};
    QTest::newRow("capture 12") << QStringList{"capture=12"} << ok << "3"
                                << "3"
                                << "12" << QList<int>{3, 12};
    // A refused number stays in its field, unstored and unregistered.
    QTest::newRow("show equal to capture") << QStringList{"show=4"} << same << "4"
                                           << "3"
                                           << "4" << QList<int>{3, 4};
    QTest::newRow("show 13") << QStringList{"show=13"} << range << "13"
                             << "3"
                             << "4" << QList<int>{3, 4};
    QTest::newRow("show 2") << QStringList{"show=2"} << range << "2"
                            << "3"
                            << "4" << QList<int>{3, 4};
    QTest::newRow("capture 0") << QStringList{"capture=0"} << range << "3"
                               << "3"
                               << "4" << QList<int>{3, 4};
    // Texts are compared, not numbers: "03" passes beside "3" and stores 3.
    QTest::newRow("03 beside 3") << QStringList{"show=5", "capture=3", "show=03"} << ok << "03"
                                 << "3"
                                 << "3" << QList<int>{3};
    // Leaving a combination the other field still uses keeps it held.
    QTest::newRow("shared key stays with the other field")
        << QStringList{"show=5", "capture=3", "show=03", "show=7"} << ok << "7"
        << "7"
        << "3" << QList<int>{3, 7};
    QTest::newRow("refused numbers keep the last applied key")
        << QStringList{"show=6", "show=4", "show=13"} << range << "13"
        << "6"
        << "4" << QList<int>{4, 6};
}

void TestHotkeys::applying() {
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    QFETCH(QString, showText);
    QFETCH(QString, storedShow);
    QFETCH(QString, storedCapture);
    QFETCH(QList<int>, held);

    WindowFixture fx;
    auto w = window(fx);
    for (const QString& e : edits) {
        const QStringList parts = e.split(QLatin1Char('='));
        TypeInto(field(*w, parts[0]), parts[1]);
    }
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(w->Message(), message);
    QCOMPARE(Control<QLineEdit>(*w, "edtHotKeyShow")->text(), showText);
    QCOMPARE(StoredSetting("HotKeyShow"), storedShow);
    QCOMPARE(StoredSetting("HotKeyCapture"), storedCapture);
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), held);
    // Every call that got a number takes that key's id, whatever its outcome.
    const QString last = edits.last().section(QLatin1Char('='), 0, 0);
    QCOMPARE(Window::HotKeyAtom(*w),
             fx.fakes.hotkeys->IdForName(last == QLatin1String("show")
                                             ? QStringLiteral("HotKeyShow")
                                             : QStringLiteral("HotKeyCapture")));
}

void TestHotkeys::heldElsewhereIsAFailure() {
    WindowFixture fx;
    auto w = window(fx);
    fx.fakes.hotkeys->takenByOthers = {VkF(6)};
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("6"));
    QCOMPARE(w->Message(), QStringLiteral("设置设置失败: Ctrl+F6 已被其他程序占用"));
    QCOMPARE(Control<QLineEdit>(*w, "edtHotKeyShow")->text(), QStringLiteral("6"));
    QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("3"));
    // What worked before still does.
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{3, 4}));

    // Once the other program lets go, the next change takes the key.
    fx.fakes.hotkeys->takenByOthers.clear();
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("7"));
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), QStringLiteral("6"));
    QCOMPARE(w->Message(), QStringLiteral("全局热键设置成功！"));
    QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("6"));
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{4, 6}));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

void TestHotkeys::desktopTakesKeyBack() {
    WindowFixture fx;
    auto w = window(fx);
    QVERIFY(Control<QLabel>(*w, "lblHotKeyNote")->isHidden());
    fx.fakes.hotkeys->reservedNote = QStringLiteral("桌面保留 Ctrl+F1 至 Ctrl+F4");
    fx.fakes.hotkeys->TakeBack(Ctrl, VkF(4), QStringLiteral("桌面保留了 Ctrl+F4"));
    QCOMPARE(w->Message(), QStringLiteral("设置设置失败: 桌面保留了 Ctrl+F4"));
    QCOMPARE(Control<QLabel>(*w, "lblHotKeyNote")->text(), fx.fakes.hotkeys->reservedNote);
    QVERIFY(!Control<QLabel>(*w, "lblHotKeyNote")->isHidden());
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), QList<int>{3});
    QVERIFY(fx.errors.isEmpty());
    // Not counted as held: applying the field again asks the desktop again.
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), QStringLiteral("4"));
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{3, 4}));
    QCOMPARE(w->Message(), QStringLiteral("全局热键设置成功！"));
}

void TestHotkeys::refusedWriteIsAFailure() {
    WindowFixture fx;
    auto w = window(fx);
    // A folder where the settings file must be: every write is refused.
    QVERIFY(QFile::remove(fx.ConfigPath()));
    QVERIFY(QDir().mkdir(fx.ConfigPath()));
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), QStringLiteral("9"));
    QCOMPARE(w->Message(), QStringLiteral("设置设置失败: Unable to write to ") + fx.ConfigPath());
    // The key works for this run.
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{3, 9}));
}

void TestHotkeys::steppingKeepsOnlyTheFieldsKeys() {
    WindowFixture fx;
    auto w = window(fx);
    QStringList messages;
    for (int i = 0; i < 9; ++i) {
        Control<UpDown>(*w, "udHotKeyShow")->StepUp();
        messages << Control<QLineEdit>(*w, "edtHotKeyShow")->text() + QLatin1Char(':') +
                        w->Message();
    }
    QCOMPARE(messages.first(), QStringLiteral("4:两个热键不能相同！"));
    QCOMPARE(messages.at(1), QStringLiteral("5:全局热键设置成功！"));
    QCOMPARE(messages.last(), QStringLiteral("12:全局热键设置成功！"));
    QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("12"));
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{4, 12}));
    // Each name holds just its own key.
    FakeHotkeys& hk = *fx.fakes.hotkeys;
    QCOMPARE(hk.held.size(), 2);
    QVERIFY(hk.held.contains({hk.IdForName(QStringLiteral("HotKeyShow")), Ctrl, VkF(12)}));
    QVERIFY(hk.held.contains({hk.IdForName(QStringLiteral("HotKeyCapture")), Ctrl, VkF(4)}));
}

void TestHotkeys::presses_data() {
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("vk");
    QTest::addColumn<bool>("toggles");
    QTest::addColumn<bool>("shoots");

    QTest::newRow("Ctrl+F3 shows or hides") << "3"
                                            << "4" << Ctrl << VkF(3) << true << false;
    QTest::newRow("Ctrl+F4 shoots") << "3"
                                    << "4" << Ctrl << VkF(4) << false << true;
    QTest::newRow("Ctrl+F12 chosen for the shot") << "3"
                                                  << "12" << Ctrl << VkF(12) << false << true;
    // The duplicate is refused but stays in the field, and presses follow
    // the fields.
    QTest::newRow("both fields 4: one press does both") << "4"
                                                        << "4" << Ctrl << VkF(4) << true << true;
    QTest::newRow("Ctrl+Shift+F3") << "3"
                                   << "4" << (Ctrl | Shift) << VkF(3) << false << false;
    QTest::newRow("F3 alone") << "3"
                              << "4" << 0 << VkF(3) << false << false;
    QTest::newRow("Ctrl+F2") << "2"
                             << "4" << Ctrl << VkF(2) << false << false;
    QTest::newRow("Ctrl+F13") << "3"
                              << "4" << Ctrl << VkF(13) << false << false;
    // A key the program still holds but neither field names does nothing.
    QTest::newRow("a key no field names") << "5"
                                          << "4" << Ctrl << VkF(3) << false << false;
}

void TestHotkeys::presses() {
    QFETCH(QString, show);
    QFETCH(QString, capture);
    QFETCH(int, modifiers);
    QFETCH(int, vk);
    QFETCH(bool, toggles);
    QFETCH(bool, shoots);

    WindowFixture fx;
    auto w = window(fx);
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), capture);
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyShow"), show);
    w->show();
    fx.fakes.hotkeys->Press(modifiers, vk);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(!w->isVisible(), toggles);
    QCOMPARE(fx.fakes.grabber->grabs, shoots ? 1 : 0);
    QCOMPARE(pictures(fx).size(), shoots ? 1 : 0);
}

void TestHotkeys::hotkeyShotIsStampedAndLeavesWindowAlone() {
    WindowFixture fx;
    auto w = window(fx, {QStringLiteral("MarkDate=0"), QStringLiteral("MarkTime=1")});
    w->showMinimized();
    fx.now = QDateTime(QDate(2015, 12, 22), QTime(21, 7, 30, 600));
    fx.fakes.hotkeys->Press(Ctrl, VkF(4));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    const QChar colon(0xFF1A);
    QCOMPARE(pictures(fx), QStringList{QStringLiteral("21") + colon + QStringLiteral("07") + colon +
                                       QStringLiteral("30.jpg")});
    // The watermark carries the same moment.
    QCOMPARE(Control<QLabel>(*w, "lblFullMarkText")->text().trimmed(), QStringLiteral("21:07:30"));
    // Unlike the button: no folder opens and the window stays as it was.
    QVERIFY(fx.fakes.shell->opened.isEmpty());
    QVERIFY(w->isMinimized());
    QVERIFY(w->isVisible());
}

void TestHotkeys::toggleHidesAndShowsNormal() {
    WindowFixture fx;
    auto w = window(fx);
    w->show();
    auto press = [&] { fx.fakes.hotkeys->Press(Ctrl, VkF(3)); };
    press();
    QVERIFY(!w->isVisible());
    press();
    QVERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());

    // A minimised window counts as shown: the first press hides it, the next
    // one brings it back in its normal state.
    w->showMinimized();
    QVERIFY(w->isMinimized());
    press();
    QVERIFY(!w->isVisible());
    press();
    QVERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

void TestHotkeys::fieldThatIsNoNumber() {
    WindowFixture fx;
    auto w = window(fx);
    w->show();
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), QString());
    const QString notANumber = QStringLiteral("'''' is not a valid integer value");
    QCOMPARE(fx.errors, QStringList{notANumber});
    QCOMPARE(w->Message(), QStringLiteral("全局热键设置成功！")); // from start-up, unchanged
    QCOMPARE(StoredSetting("HotKeyCapture"), QStringLiteral("4"));

    // Every press, for either action, raises the same error and does nothing.
    fx.fakes.hotkeys->Press(Ctrl, VkF(3));
    fx.fakes.hotkeys->Press(Ctrl, VkF(4));
    QCOMPARE(fx.errors, (QStringList{notANumber, notANumber, notANumber}));
    QVERIFY(w->isVisible());
    QCOMPARE(fx.fakes.grabber->grabs, 0);

    // Typing digits again applies each number in turn.
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), QStringLiteral("1"));
    QCOMPARE(w->Message(), QStringLiteral("F 热键只能在 F3~F12 范围！"));
    TypeInto(Control<QLineEdit>(*w, "edtHotKeyCapture"), QStringLiteral("12"));
    QCOMPARE(w->Message(), QStringLiteral("全局热键设置成功！"));
    QCOMPARE(StoredSetting("HotKeyCapture"), QStringLiteral("12"));
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{3, 12}));
    QCOMPARE(fx.errors.size(), 3);
}

void TestHotkeys::swappedStoredKeysBothWork() {
    WindowFixture fx;
    auto w = window(fx, {QStringLiteral("HotKeyShow=4"), QStringLiteral("HotKeyCapture=3")});
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(fx.fakes.hotkeys->HeldNumbers(), (QList<int>{3, 4}));
    QCOMPARE(StoredSetting("HotKeyShow"), QStringLiteral("4"));
    QCOMPARE(StoredSetting("HotKeyCapture"), QStringLiteral("3"));
    w->show();
    fx.fakes.hotkeys->Press(Ctrl, VkF(4));
    QVERIFY(!w->isVisible());
    QCOMPARE(fx.fakes.grabber->grabs, 0);
    fx.fakes.hotkeys->Press(Ctrl, VkF(3));
    QCOMPARE(fx.fakes.grabber->grabs, 1);
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(TestHotkeys)
#include "tst_hotkeys.moc"
