// The storage options on the window, on fakes: the rows load and store their
// keys (unchecked stores 0), scheduled shots of an unchanged screen are not
// written but the forced one, a window's worth of change is, a user's shot
// always is, and below the free-space floor scheduled shots wait.
#include "app/ufrmMain.h"
#include "support/TestFiles.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

namespace {

QStringList Pictures(const WindowFixture& fx) {
    return QDir(fx.Dir() + QStringLiteral("/2015-12-22")).entryList(QDir::Files, QDir::Name);
}

std::unique_ptr<TfrmMain> Window(WindowFixture& fx, const QStringList& more) {
    fx.WriteConfig(QStringList{QStringLiteral("RootSavePath=") + fx.Dir(),
                               QStringLiteral("Interval=1"), QStringLiteral("AutoCapture=False")} +
                   more);
    auto w = fx.MakeWindow();
    if (!fx.errors.isEmpty())
        qWarning() << fx.errors;
    fx.errors.clear();
    return w;
}

// One scheduled shot: the countdown at interval 1 shoots every tick.
void Tick(WindowFixture& fx, TfrmMain& w) {
    fx.now = fx.now.addSecs(1);
    w.Guard([&] { w.tmrIntervalTimer(); });
}

} // namespace

class TestStorageWindow : public QObject {
    Q_OBJECT

private slots:
    void rowsShowAndStoreTheirKeys();
    void unchangedScreenWritesOnlyTheForcedPicture();
    void belowTheFloorScheduledShotsWait();
};

void TestStorageWindow::rowsShowAndStoreTheirKeys() {
    WindowFixture fx;
    auto w = Window(fx, {QStringLiteral("KeepDays=7"), QStringLiteral("SkipUnchanged=True")});
    auto* keepDays = Control<QCheckBox>(*w, "chkKeepDays");
    auto* days = Control<QLineEdit>(*w, "edtKeepDays");
    auto* budget = Control<QCheckBox>(*w, "chkMaxStorageGB");
    auto* skip = Control<QCheckBox>(*w, "chkSkipUnchanged");
    auto* every = Control<QLineEdit>(*w, "edtKeepEveryMinutes");
    QVERIFY(keepDays->isChecked());
    QCOMPARE(days->text(), QStringLiteral("7"));
    QVERIFY(!budget->isChecked());
    QVERIFY(!Control<QLineEdit>(*w, "edtMaxStorageGB")->isEnabled());
    QVERIFY(skip->isChecked());
    QCOMPARE(every->text(), QStringLiteral("10"));
    QVERIFY(every->isEnabled());
    const QByteArray loaded = fx.ConfigBytes();

    keepDays->click(); // unchecked stores 0
    budget->click();   // checked stores its number
    skip->click();
    QVERIFY(!every->isEnabled());
    const QString config = QString::fromUtf8(fx.ConfigBytes());
    QVERIFY2(config.contains(QStringLiteral("KeepDays=0\r\n")), qPrintable(config));
    QVERIFY2(config.contains(QStringLiteral("MaxStorageGB=50\r\n")), qPrintable(config));
    QVERIFY2(config.contains(QStringLiteral("SkipUnchanged=False\r\n")), qPrintable(config));
    QVERIFY(!config.contains(QStringLiteral("MinFreeMB")));
    QVERIFY(loaded != fx.ConfigBytes());
    QVERIFY(fx.errors.isEmpty());
}

void TestStorageWindow::unchangedScreenWritesOnlyTheForcedPicture() {
    WindowFixture fx;
    auto w =
        Window(fx, {QStringLiteral("SkipUnchanged=True"), QStringLiteral("KeepEveryMinutes=1")});
    w->btnControlClick();
    FakeGrabber& grabber = *fx.fakes.grabber;

    Tick(fx, *w); // the first is written
    QCOMPARE(Pictures(fx).size(), 1);
    for (int i = 0; i < 5; ++i)
        Tick(fx, *w);
    QCOMPARE(Pictures(fx).size(), 1);
    QCOMPARE(w->Message(), QStringLiteral(" 画面无变化，未保存"));
    // A caret and a panel clock alone are no change.
    grabber.paint = [](QImage& screen) {
        QPainter p(&screen);
        p.fillRect(127, 111, 2, 20, Qt::black);
        p.fillRect(1705, 2, 200, 24, Qt::black);
    };
    Tick(fx, *w);
    QCOMPARE(Pictures(fx).size(), 1);
    // A window's worth is written once.
    grabber.paint = [](QImage& screen) { QPainter(&screen).fillRect(700, 400, 320, 240, Qt::red); };
    Tick(fx, *w);
    Tick(fx, *w);
    QCOMPARE(Pictures(fx).size(), 2);
    // A user's shot of the same screen is written all the same (stamped
    // apart from the schedule's chain of stamps).
    fx.now = fx.now.addSecs(100);
    w->Guard([&] { w->ShotCommand(); });
    QCOMPARE(Pictures(fx).size(), 3);
    // Still for the longest wait allowed after it: the forced picture.
    fx.now = fx.now.addSecs(58);
    Tick(fx, *w);
    QCOMPARE(Pictures(fx).size(), 3);
    Tick(fx, *w);
    QCOMPARE(Pictures(fx).size(), 4);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

void TestStorageWindow::belowTheFloorScheduledShotsWait() {
    WindowFixture fx;
    fx.freeBytes = quint64(1500) << 20;
    auto w = Window(fx, {QStringLiteral("MinFreeMB=2048")});
    w->btnControlClick();
    Tick(fx, *w);
    Tick(fx, *w);
    QCOMPARE(Pictures(fx).size(), 0);
    QCOMPARE(w->Message(), QStringLiteral(" 磁盘剩余空间少于 2048 MB，定时截屏已暂停"));
    fx.now = fx.now.addSecs(100); // apart from the schedule's stamps
    w->Guard([&] { w->ShotCommand(); });
    QCOMPARE(Pictures(fx).size(), 1);
    // Turned off, the schedule goes on by itself.
    Control<QCheckBox>(*w, "chkMinFreeMB")->click();
    Tick(fx, *w);
    QCOMPARE(Pictures(fx).size(), 2);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
}

QTEST_MAIN(TestStorageWindow)
#include "tst_storage_window.moc"
