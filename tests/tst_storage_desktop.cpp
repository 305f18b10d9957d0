// Skipping pictures of an unchanged screen end to end, on the screen as the
// platform reads it (X11 under Xvfb; sway through scripts/with-wayland): an
// unchanged screen writes the first picture and then only the forced one, a
// window's worth of change writes one, a user's shot always writes. Our own
// window stays hidden, so the screen holds only what the test shows.
#include "app/ufrmMain.h"
#include "desktop/Platform.h"
#include "support/GrabWait.h"
#include "support/PatternWindow.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The pattern, with a window-sized block on it once `block` is set.
class ChangingScreen final : public PatternWindow {
public:
    bool block = false;

    // Shows the change and waits until `eye`, another reader of the same
    // screen, sees it there (the block's middle white).
    bool Change(ScreenGrabber& eye) {
        block = true;
        update();
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QImage seen;
            GrabWait wait;
            eye.Grab(seen, false, wait.Recorder());
            if (wait.WaitFor(1, 10000) && wait.results[0].image &&
                seen.pixelColor(seen.width() * 5 / 12, seen.height() * 5 / 12) == Qt::white)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        PatternWindow::paintEvent(event);
        if (block)
            QPainter(this).fillRect(width() / 4, height() / 4, width() / 3, height() / 3,
                                    Qt::white);
    }
};

} // namespace

class TestStorageDesktop : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<WindowFixture> m_fx;

    int Pictures() const {
        return int(QDir(m_fx->Dir() + m_fx->now.toString(QStringLiteral("/yyyy-MM-dd")))
                       .entryList(QDir::Files)
                       .size());
    }

    // Asks and waits until the shot is written or left out.
    void Settle(TfrmMain& w) {
        QTRY_VERIFY_WITH_TIMEOUT(w.Shots().Idle(), 60000);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
    void Tick(TfrmMain& w) {
        m_fx->now = m_fx->now.addSecs(1);
        w.Guard([&] { w.tmrIntervalTimer(); });
        Settle(w);
    }

private slots:
    void initTestCase() {
        // An autostart entry, should one be written, lands in a throw-away home.
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    }

    void unchangedScreenWritesOnlyWhatCounts() {
        m_fx = std::make_unique<WindowFixture>();
        m_fx->WriteConfig({QStringLiteral("RootSavePath=") + m_fx->Dir(),
                           QStringLiteral("AutoCapture=False"), QStringLiteral("SysAutorun=False"),
                           QStringLiteral("IncludeCur=False"), QStringLiteral("Interval=1"),
                           QStringLiteral("SkipUnchanged=True"),
                           QStringLiteral("KeepEveryMinutes=1")});
        ChangingScreen screen;
        QVERIFY(screen.ShowAndWait());
        const std::unique_ptr<ScreenGrabber> eye = CreatePlatform().grabber;
        Platform platform = CreatePlatform();
        platform.hotkeys = std::make_unique<FakeHotkeys>();
        TfrmMain w(std::move(platform), std::make_unique<FakeDialogs>());
        w.btnControlClick();

        Tick(w);
        QCOMPARE(Pictures(), 1);
        Tick(w);
        Tick(w);
        QCOMPARE(Pictures(), 1);
        QCOMPARE(w.Message(), QStringLiteral(" 画面无变化，未保存"));

        QVERIFY(screen.Change(*eye));
        Tick(w);
        QCOMPARE(Pictures(), 2);
        Tick(w);
        QCOMPARE(Pictures(), 2);

        // The user's shot, stamped apart from the schedule's stamps.
        m_fx->now = m_fx->now.addSecs(100);
        w.Guard([&] { w.ShotCommand(); });
        Settle(w);
        QCOMPARE(Pictures(), 3);

        // A minute after the last picture, the forced one.
        m_fx->now = m_fx->now.addSecs(58);
        Tick(w);
        QCOMPARE(Pictures(), 3);
        Tick(w);
        QCOMPARE(Pictures(), 4);
    }
};

QTEST_MAIN(TestStorageDesktop)
#include "tst_storage_desktop.moc"
