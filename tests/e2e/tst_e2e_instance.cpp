// One program per settings file, seen from outside: a second start, the
// commands from a shell, and a copy with a settings file of its own. The
// programs find each other on a private session bus.
#include "ProgramRun.h"
#include "support/EnvVar.h"
#include "support/JpegDecode.h"
#include "support/SessionBus.h"
#include "support/TestFiles.h"
#include "support/XTestClient.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kMainTitle = QStringLiteral("青禾快照 Z2015.12");
constexpr int kTimeout = 10000;

// What a second start must leave as it was.
struct ConfigState {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const ConfigState& o) const {
        return bytes == o.bytes && modified == o.modified;
    }
};

ConfigState StateOf(const ProgramRun& run) {
    return {run.ConfigBytes(),
            QFileInfo(run.ConfigPath()).fileTime(QFileDevice::FileModificationTime)};
}

QStringList QuietSettings(const ProgramRun& run) {
    return {QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
            QStringLiteral("AutoCapture=False"), QStringLiteral("SysAutorun=False")};
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionBus> m_bus;
    std::unique_ptr<XTestClient> m_x;

    // Starts the program and waits for its main window on the screen.
    xcb_window_t StartAndWaitForWindow(ProgramRun& run) {
        if (!run.Start())
            return 0;
        xcb_window_t window = 0;
        const auto up = [&] {
            window = m_x->FindWindow(run.Pid(), kMainTitle);
            return window != 0 && m_x->Viewable(window);
        };
        return QTest::qWaitFor(up, kTimeout) ? window : 0;
    }

    bool Shown(xcb_window_t window) {
        return m_x->Viewable(window) && m_x->Listed(window) && !m_x->Hidden(window);
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server with a window manager (run under scripts/with-display)");
        m_bus = std::make_unique<SessionBus>();
        QVERIFY2(m_bus->Ok(), m_bus->Error().constData());
        m_x = std::make_unique<XTestClient>();
        QVERIFY(m_x->Ok());
    }
    void cleanupTestCase() {
        m_x.reset();
        m_bus.reset();
    }

    void secondStartShowsTheFirstAndWritesNothing() {
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("AutoCapture=False"), QStringLiteral("SysAutorun=True")});
        const xcb_window_t window = StartAndWaitForWindow(run);
        QVERIFY2(window, qPrintable(run.Stderr()));
        // The first start wrote its autostart entry; a second must not.
        const QString entry = run.ConfigHome() + QStringLiteral("/autostart/Snapvane.desktop");
        QVERIFY(QFile::remove(entry));
        const ConfigState before = StateOf(run);
        QVERIFY(!before.bytes.isEmpty());
        QString errors;

        // Hidden (as the show hotkey hides it), then started again.
        QCOMPARE(run.RunAgain({QStringLiteral("--toggle")}, &errors), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x->Viewable(window) && !m_x->Listed(window), kTimeout);
        QCOMPARE(run.RunAgain({}, &errors), 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        QTRY_VERIFY_WITH_TIMEOUT(Shown(window), kTimeout);

        // Minimised, then started again.
        m_x->Iconify(window);
        QTRY_VERIFY_WITH_TIMEOUT(m_x->Hidden(window), kTimeout);
        QCOMPARE(run.RunAgain({}, &errors), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(window), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_x->ActiveWindow(), window, kTimeout);

        QVERIFY(StateOf(run) == before);
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(run.Running());
        m_x->RequestClose(window);
        QVERIFY(run.WaitForExit(kTimeout));
        QCOMPARE(run.ExitCode(), 0);
    }

    void commandsReachTheInstanceOfTheirSettingsFile() {
        ProgramRun a(QStringLiteral(SNAPVANE_EXE));
        ProgramRun b(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(a.Ready() && b.Ready());
        a.WriteConfig(QuietSettings(a));
        b.WriteConfig(QuietSettings(b));
        // Two copies, each with its own settings file, run side by side.
        const xcb_window_t windowA = StartAndWaitForWindow(a);
        QVERIFY2(windowA, qPrintable(a.Stderr()));
        const xcb_window_t windowB = StartAndWaitForWindow(b);
        QVERIFY2(windowB, qPrintable(b.Stderr()));
        QVERIFY(windowA != windowB);
        QString errors;

        // The capture key's action: one picture, in the copy asked.
        QCOMPARE(a.RunAgain({QStringLiteral("--shot")}, &errors), 0);
        QTRY_COMPARE_WITH_TIMEOUT(a.Pictures().size(), 1, kTimeout);
        const DecodedJpeg decoded =
            DecodeJpeg(ReadAll(a.ShotsDir() + QLatin1Char('/') + a.Pictures()[0]));
        QVERIFY2(decoded.Fault().isEmpty(), qPrintable(decoded.Fault()));
        QCOMPARE(decoded.image.size(), m_x->ScreenSize());
        QVERIFY(m_x->Viewable(windowA));

        // The show key's action, both ways, in the other copy only.
        QCOMPARE(b.RunAgain({QStringLiteral("--toggle")}, &errors), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x->Viewable(windowB) && !m_x->Listed(windowB), kTimeout);
        QVERIFY(m_x->Viewable(windowA));
        QCOMPARE(b.RunAgain({QStringLiteral("--toggle")}, &errors), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Shown(windowB), kTimeout);

        QCOMPARE(b.Pictures().size(), 0);
        QCOMPARE(a.Pictures().size(), 1);
        for (ProgramRun* run : {&a, &b}) {
            m_x->RequestClose(m_x->FindWindow(run->Pid(), kMainTitle));
            QVERIFY(run->WaitForExit(kTimeout));
            QCOMPARE(run->ExitCode(), 0);
            QVERIFY2(!run->Stderr().contains(QStringLiteral("snapvane: ")),
                     qPrintable(run->Stderr()));
        }
    }

    void commandsWithoutInstance_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        const QString none = QStringLiteral("没有使用设置文件");
        const QString usage = QStringLiteral("用法: snapvane");
        QTest::newRow("--shot") << QStringList{QStringLiteral("--shot")} << none;
        QTest::newRow("--toggle") << QStringList{QStringLiteral("--toggle")} << none;
        QTest::newRow("unknown") << QStringList{QStringLiteral("--shoot")} << usage;
        QTest::newRow("two") << QStringList{QStringLiteral("--shot"), QStringLiteral("--toggle")}
                             << usage;
    }
    void commandsWithoutInstance() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        // No display either: a command never opens a window.
        const EnvVar noDisplay("DISPLAY", false, QByteArray());
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        QString errors;
        QVERIFY(run.RunAgain(arguments, &errors) > 0);
        QVERIFY2(errors.contains(says), qPrintable(errors));
        QVERIFY(!QFileInfo::exists(run.ConfigPath()));
    }

    void withoutBusTheLockKeepsTheSecondOut() {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const EnvVar noAddress("DBUS_SESSION_BUS_ADDRESS", false, QByteArray());
        const EnvVar noRuntimeBus("XDG_RUNTIME_DIR", true, runtime.path().toUtf8());
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        run.WriteConfig(QuietSettings(run));
        QVERIFY2(StartAndWaitForWindow(run), qPrintable(run.Stderr()));
        const ConfigState before = StateOf(run);

        // It cannot reach the first, says so and ends.
        QString errors;
        QVERIFY(run.RunAgain({}, &errors) > 0);
        QVERIFY2(errors.contains(QStringLiteral("没有会话总线")), qPrintable(errors));
        QVERIFY(run.RunAgain({QStringLiteral("--shot")}, &errors) > 0);
        QVERIFY2(errors.contains(QStringLiteral("没有会话总线")), qPrintable(errors));
        QVERIFY(StateOf(run) == before);
        QVERIFY(run.Pictures().isEmpty());
        QVERIFY(run.Running());

        // The lock goes with its holder, however it ends.
        run.Kill();
        QVERIFY2(StartAndWaitForWindow(run), qPrintable(run.Stderr()));
        run.Kill();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_e2e_instance.moc"
