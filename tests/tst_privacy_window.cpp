// The privacy tab on the window, with fakes of the screen, the session and
// the window in front: what it stores, what it loads, and which shots the
// pauses and the window list let through.
#include "app/ufrmMain.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

const QDateTime kStart(QDate(2015, 12, 22), QTime(9, 0, 0, 250));

// A window whose pictures go into the fixture's folder, its schedule
// running at an interval of 3, with `extra` settings.
std::unique_ptr<TfrmMain> runningWindow(WindowFixture& fx, const QStringList& extra = {}) {
    fx.WriteConfig(
        QStringList{QStringLiteral("RootSavePath=") + fx.Dir() + QStringLiteral("/shots"),
                    QStringLiteral("AutoCapture=True"), QStringLiteral("Interval=3")} +
        extra);
    return fx.MakeWindow();
}

void tick(WindowFixture& fx, TfrmMain& w) {
    fx.now = fx.now.addSecs(1);
    w.Guard([&] { w.tmrIntervalTimer(); });
}

// The pictures written so far.
int pictures(const WindowFixture& fx) {
    return PicturesUnder(fx.Dir() + QStringLiteral("/shots"));
}

QString numeral(const TfrmMain& w) {
    return Control<QLabel>(w, "lblInterval")->text();
}

FocusAnswer Front(const QString& title) {
    return FocusAnswer::Window({title, {QStringLiteral("app")}});
}

} // namespace

class TestPrivacyWindow : public QObject {
    Q_OBJECT
private slots:
    void sixthTabOffByDefault();
    void optionsStoredWhenChanged();
    void loaded_data();
    void loaded();
    void lockPausesTheScheduleWithoutCatchingUp();
    void idlePausesUntilInput();
    void listedWindowKeepsEveryPictureOut();
    void windowThatCameDuringTheReadDropsThePicture();
    void lockPauseWithoutALockSourceIsTold();
    void optionTheDesktopCannotKeepIsDisabled();
};

void TestPrivacyWindow::sixthTabOffByDefault() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    auto* tabs = Control<QTabWidget>(*w, "pgc1");
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->tabText(4), QStringLiteral("更多选项"));
    QCOMPARE(tabs->tabText(5), QStringLiteral("隐私保护"));
    QCOMPARE(tabs->widget(5), Control<QWidget>(*w, "tsPrivacy"));
    QVERIFY(!Control<QCheckBox>(*w, "chkPauseWhenLocked")->isChecked());
    QVERIFY(!Control<QCheckBox>(*w, "chkPauseIdle")->isChecked());
    QCOMPARE(Control<QLineEdit>(*w, "edtPauseIdleMinutes")->text(), QStringLiteral("10"));
    QVERIFY(Control<QPlainTextEdit>(*w, "edtExcludeWindows")->toPlainText().isEmpty());
    // Off means off: nothing watched, nothing asked, nothing written.
    QVERIFY(!fx.fakes.session->WatchingLock());
    QCOMPARE(fx.fakes.session->IdleThreshold(), qint64(0));
    for (const char* key : {"PauseWhenLocked", "PauseIdleMinutes", "ExcludeWindows"})
        QCOMPARE(StoredSetting(key), QStringLiteral("<absent>"));

    // The keyboard goes through the tab's fields in reading order.
    QWidget* expected[] = {Control<QCheckBox>(*w, "chkPauseWhenLocked"),
                           Control<QCheckBox>(*w, "chkPauseIdle"),
                           Control<QLineEdit>(*w, "edtPauseIdleMinutes"),
                           Control<QPlainTextEdit>(*w, "edtExcludeWindows")};
    for (int i = 0; i + 1 < 4; ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, expected[i + 1]);
    }
    QVERIFY(Control<QPlainTextEdit>(*w, "edtExcludeWindows")->tabChangesFocus());
    for (QWidget* field : expected) {
        QVERIFY(!field->toolTip().isEmpty());
        QVERIFY(field->isEnabled());
    }
    QVERIFY(!Control<QLineEdit>(*w, "edtPauseIdleMinutes")->accessibleName().isEmpty());
    QVERIFY(!Control<QPlainTextEdit>(*w, "edtExcludeWindows")->accessibleName().isEmpty());
}

void TestPrivacyWindow::optionsStoredWhenChanged() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    FakeSessionState& session = *fx.fakes.session;

    Control<QCheckBox>(*w, "chkPauseWhenLocked")->click();
    QCOMPARE(StoredSetting("PauseWhenLocked"), QStringLiteral("True"));
    QVERIFY(session.WatchingLock());

    Control<QCheckBox>(*w, "chkPauseIdle")->click();
    QCOMPARE(StoredSetting("PauseIdleMinutes"), QStringLiteral("10"));
    QCOMPARE(session.IdleThreshold(), qint64(10 * 60 * 1000));
    TypeInto(Control<QLineEdit>(*w, "edtPauseIdleMinutes"), QStringLiteral("3"));
    QCOMPARE(StoredSetting("PauseIdleMinutes"), QStringLiteral("3"));
    QCOMPARE(session.IdleThreshold(), qint64(3 * 60 * 1000));
    // A field emptied while typing keeps the minutes in force.
    TypeInto(Control<QLineEdit>(*w, "edtPauseIdleMinutes"), QString());
    QCOMPARE(StoredSetting("PauseIdleMinutes"), QStringLiteral("3"));
    // Unchecked is stored as 0, and the watch stops.
    Control<QCheckBox>(*w, "chkPauseIdle")->click();
    QCOMPARE(StoredSetting("PauseIdleMinutes"), QStringLiteral("0"));
    QCOMPARE(session.IdleThreshold(), qint64(0));

    Control<QPlainTextEdit>(*w, "edtExcludeWindows")
        ->setPlainText(QStringLiteral("KeePassXC\n\n  隐私浏览 \n"));
    QCOMPARE(StoredSetting("ExcludeWindows"), QStringLiteral("KeePassXC|隐私浏览"));
    Control<QCheckBox>(*w, "chkPauseWhenLocked")->click();
    QCOMPARE(StoredSetting("PauseWhenLocked"), QStringLiteral("False"));
    QVERIFY(!session.WatchingLock());
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

void TestPrivacyWindow::loaded_data() {
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("idleMinutes"); // 0: unchecked
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message"); // a part of the status bar's; empty: none

    QTest::newRow("all set") << QStringList{QStringLiteral("PauseWhenLocked=True"),
                                            QStringLiteral("PauseIdleMinutes=7"),
                                            QStringLiteral("ExcludeWindows=password|隐私浏览")}
                             << true << 7 << QStringLiteral("password\n隐私浏览") << QString();
    QTest::newRow("bad values: reported, defaults used")
        << QStringList{QStringLiteral("PauseWhenLocked=yes"),
                       QStringLiteral("PauseIdleMinutes=ten")}
        << false << 0 << QString() << QStringLiteral("PauseIdleMinutes=ten");
    // An earlier key that stops the rest of loading leaves these loaded.
    QTest::newRow("after a bad earlier key")
        << QStringList{QStringLiteral("MarkDate=1"), QStringLiteral("MarkColor=notacolour"),
                       QStringLiteral("ExcludeWindows=password")}
        << false << 0 << QStringLiteral("password") << QString();
}

void TestPrivacyWindow::loaded() {
    QFETCH(QStringList, config);
    QFETCH(bool, lock);
    QFETCH(int, idleMinutes);
    QFETCH(QString, list);
    QFETCH(QString, message);
    WindowFixture fx;
    fx.WriteConfig(config);
    auto w = fx.MakeWindow();
    QCOMPARE(Control<QCheckBox>(*w, "chkPauseWhenLocked")->isChecked(), lock);
    QCOMPARE(Control<QCheckBox>(*w, "chkPauseIdle")->isChecked(), idleMinutes > 0);
    QCOMPARE(fx.fakes.session->WatchingLock(), lock);
    QCOMPARE(fx.fakes.session->IdleThreshold(), qint64(idleMinutes) * 60 * 1000);
    if (idleMinutes > 0)
        QCOMPARE(Control<QLineEdit>(*w, "edtPauseIdleMinutes")->text(),
                 QString::number(idleMinutes));
    QCOMPARE(Control<QPlainTextEdit>(*w, "edtExcludeWindows")->toPlainText(), list);
    if (!message.isEmpty())
        QVERIFY2(w->Message().contains(message), qPrintable(w->Message()));
    // Loading rewrites nothing: a bad value stays for the user to see.
    const QByteArray before = fx.ConfigBytes();
    for (const QString& line : config)
        QVERIFY(before.contains(line.toUtf8()));
}

void TestPrivacyWindow::lockPausesTheScheduleWithoutCatchingUp() {
    WindowFixture fx(kStart);
    auto w = runningWindow(fx, {QStringLiteral("PauseWhenLocked=True")});
    FakeSessionState& session = *fx.fakes.session;
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(pictures(fx), 1);

    session.SetLocked(true);
    QCOMPARE(w->Message(), QStringLiteral("已锁屏，暂停截屏"));
    QCOMPARE(numeral(*w), QStringLiteral("—"));
    for (int i = 0; i < 10; ++i)
        tick(fx, *w);
    QCOMPARE(pictures(fx), 1);
    QCOMPARE(numeral(*w), QStringLiteral("—"));
    // The button keeps its state: the schedule is paused, not stopped.
    QVERIFY(Control<QTimer>(*w, "tmrInterval")->isActive());
    QCOMPARE(w->ControlImageIndex(), 1);

    // A shot the user asks for is taken: the user is there.
    w->btnCapClick();
    QCOMPARE(pictures(fx), 2);

    session.SetLocked(false);
    QVERIFY(w->Message().isEmpty() || w->Message() != QStringLiteral("已锁屏，暂停截屏"));
    QVERIFY(numeral(*w) != QStringLiteral("—"));
    // One picture per interval from here, none made up for the pause.
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(pictures(fx), 3);

    // A lock whose notice has not come is still found before the grab.
    session.WatchLock(false);
    session.SetLocked(true);
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(pictures(fx), 3);
    QCOMPARE(numeral(*w), QStringLiteral("—"));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

void TestPrivacyWindow::idlePausesUntilInput() {
    WindowFixture fx(kStart);
    auto w = runningWindow(fx, {QStringLiteral("PauseIdleMinutes=5")});
    FakeSessionState& session = *fx.fakes.session;
    QCOMPARE(session.IdleThreshold(), qint64(5 * 60 * 1000));
    session.SetIdle(true);
    QCOMPARE(w->Message(), QStringLiteral("无人操作，暂停截屏"));
    for (int i = 0; i < 6; ++i)
        tick(fx, *w);
    QCOMPARE(pictures(fx), 0);
    session.SetIdle(false);
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(pictures(fx), 1);
}

void TestPrivacyWindow::listedWindowKeepsEveryPictureOut() {
    WindowFixture fx(kStart);
    auto w = runningWindow(fx, {QStringLiteral("ExcludeWindows=password")});
    FakeFocusedWindow& focus = *fx.fakes.focus;
    focus.answer = Front(QStringLiteral("Vault - Password Manager"));
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 0);
    QVERIFY2(w->Message().contains(QStringLiteral("password")), qPrintable(w->Message()));
    // Said once while the same window stays in front.
    w->SetMessage(QStringLiteral("other"));
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 0);
    QCOMPARE(w->Message(), QStringLiteral("other"));

    // The user's shot is refused, and told in the error box.
    w->Guard([&] { w->btnCapClick(); });
    QCOMPARE(fx.fakes.grabber->grabs, 0);
    QCOMPARE(fx.errors.size(), 1);
    QVERIFY(fx.errors.at(0).contains(QStringLiteral("password")));

    // Cannot tell which window is in front: no picture, said once.
    focus.answer = FocusAnswer::Unknown(QStringLiteral("无从得知"));
    for (int i = 0; i < 6; ++i)
        tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->grabs, 0);
    QVERIFY(w->Message().contains(QStringLiteral("无从得知")));

    focus.answer = Front(QStringLiteral("Terminal"));
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(pictures(fx), 1);
}

void TestPrivacyWindow::windowThatCameDuringTheReadDropsThePicture() {
    WindowFixture fx(kStart);
    auto w = runningWindow(fx, {QStringLiteral("ExcludeWindows=password")});
    FakeFocusedWindow& focus = *fx.fakes.focus;
    fx.fakes.grabber->later = true;
    focus.answer = Front(QStringLiteral("Terminal"));
    for (int i = 0; i < 3; ++i)
        tick(fx, *w);
    QCOMPARE(fx.fakes.grabber->InFlight(), 1);
    focus.answer = Front(QStringLiteral("Enter password"));
    fx.fakes.grabber->Finish();
    QCOMPARE(pictures(fx), 0);
    QVERIFY2(w->Message().contains(QStringLiteral("password")), qPrintable(w->Message()));

    // The user's own shot alike, told in the error box.
    focus.answer = Front(QStringLiteral("Terminal"));
    w->Guard([&] { w->btnCapClick(); });
    QCOMPARE(fx.fakes.grabber->InFlight(), 1);
    focus.answer = Front(QStringLiteral("Enter password"));
    fx.fakes.grabber->Finish();
    QCOMPARE(pictures(fx), 0);
    QCOMPARE(fx.errors.size(), 1);
}

void TestPrivacyWindow::optionTheDesktopCannotKeepIsDisabled() {
    for (const bool listed : {false, true}) {
        WindowFixture fx;
        if (listed)
            fx.WriteConfig({QStringLiteral("ExcludeWindows=password")});
        auto w = fx.MakeWindow();
        fx.fakes.focus->support = {false, QStringLiteral("此桌面不透露前台窗口")};
        fx.fakes.session->idleSupport = {false, QStringLiteral("不知空闲")};
        w->show();
        Control<QTabWidget>(*w, "pgc1")->setCurrentWidget(Control<QWidget>(*w, "tsPrivacy"));
        auto* list = Control<QPlainTextEdit>(*w, "edtExcludeWindows");
        QCOMPARE(list->toolTip(), QStringLiteral("此桌面不透露前台窗口"));
        // A list already there stays editable, so that it can be emptied.
        QCOMPARE(list->isEnabled(), listed);
        QVERIFY(!Control<QCheckBox>(*w, "chkPauseIdle")->isEnabled());
        QCOMPARE(Control<QCheckBox>(*w, "chkPauseIdle")->toolTip(), QStringLiteral("不知空闲"));
        QVERIFY(Control<QCheckBox>(*w, "chkPauseWhenLocked")->isEnabled());
        w->close();
    }
}

void TestPrivacyWindow::lockPauseWithoutALockSourceIsTold() {
    const QString unknown =
        QStringLiteral("无法得知此桌面是否锁屏，锁屏时不会暂停截屏: 无锁屏来源");
    WindowFixture fx;
    fx.WriteConfig({QStringLiteral("PauseWhenLocked=True")});
    fx.prepare = [](FakePlatform& fakes) {
        fakes.session->lockSupport = {false, QStringLiteral("无锁屏来源")};
    };
    auto w = fx.MakeWindow();
    QVERIFY2(w->Message().endsWith(unknown), qPrintable(w->Message()));
    // Turned off and on again on the tab: told again.
    w->show();
    Control<QTabWidget>(*w, "pgc1")->setCurrentWidget(Control<QWidget>(*w, "tsPrivacy"));
    auto* box = Control<QCheckBox>(*w, "chkPauseWhenLocked");
    box->click();
    w->SetMessage(QString());
    box->click();
    QCOMPARE(w->Message(), unknown);
    // Where the desktop can tell, nothing is said.
    WindowFixture told;
    told.WriteConfig({QStringLiteral("PauseWhenLocked=True")});
    auto other = told.MakeWindow();
    QVERIFY2(!other->Message().contains(QStringLiteral("无法得知")), qPrintable(other->Message()));
}

QTEST_MAIN(TestPrivacyWindow)
#include "tst_privacy_window.moc"
