// The whole program as a user meets it: the built executable, copied into a
// folder of its own, run on a real X server with a window manager. The test
// looks only at what is outside the program: files, windows, key presses.
#include "ProgramRun.h"
#include "ShotChecks.h"
#include "support/JpegDecode.h"
#include "support/TestFiles.h"
#include "support/XTestClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <X11/keysym.h>

namespace {

const QString kMainTitle = QStringLiteral("青禾快照 Z2015.12");
const QString kViewerTitle = QStringLiteral("杀毒软件拦截操作提示");
const QString kErrorBoxTitle = QStringLiteral("Snapvane");
constexpr int kTimeout = 10000;

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<XTestClient> m_x;

    // Starts the program and waits for its main window on the screen.
    xcb_window_t StartAndWaitForWindow(ProgramRun& run) {
        if (!run.Start())
            return 0;
        xcb_window_t window = 0;
        const bool shown = QTest::qWaitFor(
            [&] {
                window = m_x->FindWindow(run.Pid(), kMainTitle);
                return window != 0 && m_x->Viewable(window);
            },
            kTimeout);
        return shown ? window : 0;
    }

    void CtrlF(int n) { m_x->PressChord({XK_Control_L, static_cast<xcb_keysym_t>(XK_F1 + n - 1)}); }

private slots:
    void init() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server with a window manager (run under scripts/with-display)");
        m_x = std::make_unique<XTestClient>();
        QVERIFY(m_x->Ok());
    }
    void cleanup() { m_x.reset(); }

    void firstStart() {
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        const xcb_window_t window = StartAndWaitForWindow(run);
        QVERIFY2(window, qPrintable(run.Stderr()));

        // No user-dirs file in the fresh configuration folder: the pictures
        // folder is $HOME/Pictures.
        const QByteArray expected = Crlf({
            QStringLiteral("[Main]"),
            QStringLiteral("RootSavePath=") + run.HomeDir() + QStringLiteral("/Pictures/Snapvane/"),
            QStringLiteral("Interval=15"),
            QStringLiteral("PicQuality=90"),
            QStringLiteral("MarkPreText="),
            QStringLiteral("MarkSufText="),
            QStringLiteral("SysAutorun=True"),
            QStringLiteral("IncludeCur=True"),
            QStringLiteral("HotKeyShow=3"),
            QStringLiteral("HotKeyCapture=4"),
        });
        QCOMPARE(run.ConfigBytes(), expected);

        const QString entry = run.ConfigHome() + QStringLiteral("/autostart/Snapvane.desktop");
        const QStringList lines = QString::fromUtf8(ReadAll(entry)).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("Exec=") + run.ExePath()),
                 qPrintable(lines.join(QLatin1Char('|'))));

        // Alt+F4, which the window manager turns into a close request.
        QVERIFY(QTest::qWaitFor([&] { return m_x->ActiveWindow() == window; }, kTimeout));
        m_x->PressChord({XK_Alt_L, XK_F4});
        QVERIFY(run.WaitForExit(kTimeout));
        QVERIFY(run.ExitedNormally());
        QCOMPARE(run.ExitCode(), 0);
        QVERIFY2(!run.Stderr().contains(QStringLiteral("snapvane: ")), qPrintable(run.Stderr()));
    }

    void scheduledPicturesEverySecond() {
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("Interval=1"), QStringLiteral("SysAutorun=False")});
        const xcb_window_t window = StartAndWaitForWindow(run);
        QVERIFY2(window, qPrintable(run.Stderr()));
        QTRY_VERIFY_WITH_TIMEOUT(run.Pictures().size() >= 3, kTimeout);
        m_x->RequestClose(window);
        QVERIFY(run.WaitForExit(kTimeout));
        QCOMPARE(run.ExitCode(), 0);

        const QStringList pictures = run.Pictures();
        QTime previous;
        for (const QString& picture : pictures) {
            const QString day = picture.section(QLatin1Char('/'), 0, 0);
            const QTime time = ShotTime(picture.section(QLatin1Char('/'), 1));
            QVERIFY2(QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid(),
                     qPrintable(picture));
            QVERIFY2(time.isValid(), qPrintable(picture));
            // One second apart exactly, whatever the timer's jitter.
            if (previous.isValid())
                QCOMPARE((previous.secsTo(time) + 86400) % 86400, 1);
            previous = time;

            // Any fault in the stream, a warning included, is an error.
            const DecodedJpeg decoded =
                DecodeJpeg(ReadAll(run.ShotsDir() + QLatin1Char('/') + picture));
            QVERIFY2(decoded.Fault().isEmpty(),
                     qPrintable(picture + QLatin1String(": ") + decoded.Fault()));
            QCOMPARE(decoded.image.size(), m_x->ScreenSize());
            // The watermark, red at the top-left corner; none of that red
            // anywhere in a band of the same size lower down.
            const QRect mark(0, 0, 320, 40);
            QVERIFY2(RedPixels(decoded.image, mark) > 40,
                     qPrintable(QString::number(RedPixels(decoded.image, mark))));
            QCOMPARE(RedPixels(decoded.image, mark.translated(0, decoded.image.height() - 60)), 0);
        }
        QVERIFY(run.Opened().isEmpty());
    }

    void hotkeys() {
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("AutoCapture=False"), QStringLiteral("Interval=3600"),
                         QStringLiteral("SysAutorun=False")});
        const xcb_window_t window = StartAndWaitForWindow(run);
        QVERIFY2(window, qPrintable(run.Stderr()));

        // The capture key: one picture at once, the window left as it is and
        // no folder opened.
        CtrlF(4);
        QTRY_COMPARE_WITH_TIMEOUT(run.Pictures().size(), 1, kTimeout);
        const DecodedJpeg decoded =
            DecodeJpeg(ReadAll(run.ShotsDir() + QLatin1Char('/') + run.Pictures()[0]));
        QVERIFY2(decoded.Fault().isEmpty(), qPrintable(decoded.Fault()));
        QVERIFY(m_x->Viewable(window));
        QVERIFY(run.Opened().isEmpty());

        // The show key hides the window and its taskbar entry, then brings it
        // back in its normal state.
        CtrlF(3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x->Viewable(window) && !m_x->Listed(window), kTimeout);
        CtrlF(3);
        QTRY_VERIFY_WITH_TIMEOUT(m_x->Viewable(window) && m_x->Listed(window), kTimeout);
        QVERIFY(!m_x->NetWmState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));

        m_x->RequestClose(window);
        QVERIFY(run.WaitForExit(kTimeout));
        QCOMPARE(run.ExitCode(), 0);
        QCOMPARE(run.Pictures().size(), 1);
        QVERIFY2(!run.Stderr().contains(QStringLiteral("snapvane: ")), qPrintable(run.Stderr()));
    }

    void storedIntervalThatIsNoNumber() {
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("Interval=abc"), QStringLiteral("SysAutorun=False")});
        QVERIFY(run.Start());

        const QString message = QStringLiteral("''abc'' is not a valid integer value");
        xcb_window_t box = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         box = m_x->FindWindow(run.Pid(), kErrorBoxTitle);
                         return box != 0 && m_x->Viewable(box);
                     },
                     kTimeout),
                 qPrintable(run.Stderr()));
        QTRY_VERIFY_WITH_TIMEOUT(run.Stderr().contains(QStringLiteral("snapvane: ") + message),
                                 kTimeout);
        // The box stands over the main window, which start-up has shown, and
        // closes like any window.
        xcb_window_t window = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                window = m_x->FindWindow(run.Pid(), kMainTitle);
                return window != 0 && m_x->Viewable(window);
            },
            kTimeout));
        m_x->RequestClose(box);
        QVERIFY(QTest::qWaitFor([&] { return !m_x->Viewable(box); }, kTimeout));

        // The window still works: its keys were taken after the failure.
        CtrlF(4);
        QTRY_COMPARE_WITH_TIMEOUT(run.Pictures().size(), 1, kTimeout);
        CtrlF(3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x->Viewable(window), kTimeout);
        CtrlF(3);
        QTRY_VERIFY_WITH_TIMEOUT(m_x->Viewable(window), kTimeout);

        m_x->RequestClose(window);
        QVERIFY(run.WaitForExit(kTimeout));
        QCOMPARE(run.ExitCode(), 0);
        QCOMPARE(run.Stderr().count(QStringLiteral("snapvane: ")), 1);
    }

    void closingWithTheViewerOpen() {
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("AutoCapture=False"), QStringLiteral("SysAutorun=False")});
        const xcb_window_t window = StartAndWaitForWindow(run);
        QVERIFY2(window, qPrintable(run.Stderr()));
        QVERIFY(QTest::qWaitFor([&] { return m_x->ActiveWindow() == window; }, kTimeout));

        // To the fifth tab: the wheel turned towards the user over the tab
        // bar steps through the tabs. The points below allow for the tab
        // bar's height.
        const QPoint origin = m_x->Origin(window);
        const int pageTop = 8 + 28; // the tab widget's top and its tab bar
        m_x->Wheel(origin + QPoint(5 + 20, 8 + 12), -4);
        // The picture on the fifth tab opens the viewer.
        m_x->Click(origin + QPoint(5 + 8 + 121, pageTop + 99 + 78));
        xcb_window_t viewer = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                viewer = m_x->FindWindow(run.Pid(), kViewerTitle);
                return viewer != 0 && m_x->Viewable(viewer);
            },
            kTimeout));

        m_x->RequestClose(window);
        QVERIFY(run.WaitForExit(kTimeout));
        QVERIFY(run.ExitedNormally());
        QCOMPARE(run.ExitCode(), 0);
        QVERIFY2(!run.Stderr().contains(QStringLiteral("snapvane: ")), qPrintable(run.Stderr()));
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
