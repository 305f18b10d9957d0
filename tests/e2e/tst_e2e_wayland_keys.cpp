// The program's two key actions on Wayland desktops, bound as a user binds
// them and pressed as a keyboard presses them: `snapvane --shot` and
// `--toggle` from a sway binding and from a GNOME custom shortcut, and on
// KDE and GNOME 48 the program's own hotkeys through the GlobalShortcuts
// portal. Runs inside scripts/with-wayland; each function belongs to one
// desktop.
#include "ProgramRun.h"
#include "support/DesktopCapture.h"
#include "support/JpegDecode.h"
#include "support/KdeKeys.h"
#include "support/MutterKeyboard.h"
#include "support/Sway.h"
#include "support/TestFiles.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <initializer_list>
#include <iterator>

namespace {

const QString kMainTitle = QStringLiteral("青禾快照 Z2015.12");
constexpr int kTimeout = 20000;

// Linux input codes.
constexpr unsigned kLeftCtrl = 29;
constexpr unsigned kF3 = 61;
constexpr unsigned kF4 = 62;
constexpr unsigned kF5 = 63;

bool OnDesktop(const char* name) {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .split(QLatin1Char(':'))
        .contains(QLatin1String(name));
}

QStringList QuietSettings(const ProgramRun& run) {
    return {QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
            QStringLiteral("AutoCapture=False"), QStringLiteral("SysAutorun=False")};
}

// The command line a desktop's key binding runs.
QString Command(const ProgramRun& run, const char* option) {
    return run.ExePath() + QLatin1Char(' ') + QLatin1String(option);
}

// Empty when the newest picture is a photograph of the screen: the screen's
// size, and more than black. A capture without access gives a black frame;
// with the watermark alone it would still be nearly all black, while the
// program's own window on the screen is far larger than 2% of it. (KWin's
// virtual screen has no wallpaper: black around the window.)
QString PictureFault(const ProgramRun& run) {
    const QStringList pictures = run.Pictures();
    if (pictures.isEmpty())
        return QStringLiteral("no picture");
    const DecodedJpeg decoded =
        DecodeJpeg(ReadAll(run.ShotsDir() + QLatin1Char('/') + pictures.last()));
    if (!decoded.Fault().isEmpty())
        return decoded.Fault();
    if (decoded.image.size() != QSize(1920, 1080))
        return QStringLiteral("picture of %1x%2")
            .arg(decoded.image.width())
            .arg(decoded.image.height());
    qint64 black = 0;
    for (int y = 0; y < decoded.image.height(); ++y) {
        const uchar* row = decoded.image.constScanLine(y);
        for (int x = 0; x < decoded.image.width() * 3; x += 3)
            black += (row[x] < 8 && row[x + 1] < 8 && row[x + 2] < 8) ? 1 : 0;
    }
    const qint64 all = qint64(decoded.image.width()) * decoded.image.height();
    if ((all - black) * 50 < all)
        return QStringLiteral("nearly black: %1 of %2 pixels").arg(black).arg(all);
    return {};
}

// A virtual keyboard on a wlroots desktop that keeps its keymap for the
// whole test (tests/support/VirtualKeyboard.cpp).
class WlrKeyboard {
public:
    bool Start() {
#ifndef WL_VIRTUAL_KEYBOARD
        return false;
#else
        m_process.setProgram(QStringLiteral(WL_VIRTUAL_KEYBOARD));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted(kTimeout) && Answer() == "ready";
#endif
    }
    bool Press(std::initializer_list<unsigned> codes) {
        QByteArray line;
        for (unsigned code : codes)
            line += QByteArray::number(code) + ' ';
        m_process.write(line + '\n');
        return Answer() == "done";
    }
    ~WlrKeyboard() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QByteArray Answer() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(kTimeout))
                return {};
        return m_process.readLine().trimmed();
    }
    QProcess m_process;
};

bool Run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    return p.waitForFinished(kTimeout) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

enum class Seen { Unknown, Hidden, Shown };

// Whether sway shows a window of process `pid` (a hidden Wayland window has
// no node in the tree at all).
Seen SwayWindow(qint64 pid) {
    if (!QJsonDocument::fromJson(Sway::Tree()).isObject())
        return Seen::Unknown;
    for (const Sway::View& view : Sway::Views())
        if (view.pid == pid && view.visible)
            return Seen::Shown;
    return Seen::Hidden;
}

// A custom shortcut in GNOME's keyboard settings, as the settings panel
// stores it.
bool GnomeShortcut(int index, const QString& binding, const QString& command) {
    const QString schema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
    const QString path =
        QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom%1/")
            .arg(index);
    const QString keys = schema + QStringLiteral(".custom-keybinding:") + path;
    return Run(QStringLiteral("gsettings"), {QStringLiteral("set"), keys, QStringLiteral("name"),
                                             QStringLiteral("snapvane %1").arg(index)}) &&
           Run(QStringLiteral("gsettings"),
               {QStringLiteral("set"), keys, QStringLiteral("command"), command}) &&
           Run(QStringLiteral("gsettings"),
               {QStringLiteral("set"), keys, QStringLiteral("binding"), binding});
}

// Whether GNOME Shell shows our main window. The shell lists windows only
// to its own portal backends, so the test takes the name of one that no
// test uses (GTK's) before the portal service could start it, and keeps it.
class GnomeWindows {
public:
    GnomeWindows()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection)) {
        m_ok = m_bus.registerService(QStringLiteral("org.freedesktop.impl.portal.desktop.gtk"));
    }
    ~GnomeWindows() { QDBusConnection::disconnectFromBus(kConnection); }
    GnomeWindows(const GnomeWindows&) = delete;
    GnomeWindows& operator=(const GnomeWindows&) = delete;

    bool Ok() const { return m_ok; }

    Seen MainWindow() {
        m_last.clear();
        const QDBusMessage reply =
            m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
                                                      QStringLiteral("/org/gnome/Shell/Introspect"),
                                                      QStringLiteral("org.gnome.Shell.Introspect"),
                                                      QStringLiteral("GetWindows")),
                       QDBus::Block, kTimeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qWarning() << "GetWindows:" << reply.errorMessage();
            return Seen::Unknown;
        }
        Seen seen = Seen::Hidden;
        const QDBusArgument windows = qvariant_cast<QDBusArgument>(reply.arguments()[0]);
        windows.beginMap();
        while (!windows.atEnd()) {
            qulonglong id = 0;
            QVariantMap properties;
            windows.beginMapEntry();
            windows >> id >> properties;
            windows.endMapEntry();
            if (properties.value(QStringLiteral("title")).toString() == kMainTitle &&
                !properties.value(QStringLiteral("is-hidden")).toBool())
                seen = Seen::Shown;
            m_last.append(properties);
        }
        windows.endMap();
        return seen;
    }
    // Each window's properties as the last MainWindow() saw them.
    QList<QVariantMap> Last() const { return m_last; }

private:
    inline static const QString kConnection = QStringLiteral("gnome-windows");
    QDBusConnection m_bus;
    bool m_ok = false;
    QList<QVariantMap> m_last;
};

// Whether the desktop's portal service offers `portal`.
bool PortalOffers(const QString& portal) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.portal.") + portal << QStringLiteral("version");
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeout).type() ==
           QDBusMessage::ReplyMessage;
}

bool BusHas(const QString& name) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

bool KdePress(std::initializer_list<unsigned> codes) {
    QStringList arguments;
    for (unsigned code : codes)
        arguments << QString::number(code);
    return PressKdeKeys(arguments);
}

} // namespace

class TestWaylandKeys : public QObject {
    Q_OBJECT

private slots:
    void swayBindings();
    void gnomeCustomShortcuts();
    void kdePortalHotkeys();
    void gnomePortalHotkeys();
};

void TestWaylandKeys::swayBindings() {
    if (!OnDesktop("sway"))
        QSKIP("runs in sway (scripts/with-wayland sway)");
    WlrKeyboard keyboard;
    QVERIFY2(keyboard.Start(), "no virtual keyboard");
    ProgramRun run(QStringLiteral(SNAPVANE_EXE));
    QVERIFY(run.Ready());
    run.RemoveEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    run.WriteConfig(QuietSettings(run));
    QVERIFY(run.Start());
    QTRY_VERIFY2_WITH_TIMEOUT(SwayWindow(run.Pid()) == Seen::Shown, qPrintable(run.Stderr()),
                              kTimeout);

    QVERIFY(Sway::Run(QStringLiteral("bindsym Ctrl+F3 exec ") + Command(run, "--toggle")));
    QVERIFY(Sway::Run(QStringLiteral("bindsym Ctrl+F4 exec ") + Command(run, "--shot")));

    QVERIFY(keyboard.Press({kLeftCtrl, kF3}));
    QTRY_VERIFY_WITH_TIMEOUT(SwayWindow(run.Pid()) == Seen::Hidden, kTimeout);
    QVERIFY(keyboard.Press({kLeftCtrl, kF3}));
    QTRY_VERIFY_WITH_TIMEOUT(SwayWindow(run.Pid()) == Seen::Shown, kTimeout);

    QVERIFY(keyboard.Press({kLeftCtrl, kF4}));
    QTRY_COMPARE_WITH_TIMEOUT(run.Pictures().size(), 1, kTimeout);
    const QString fault = PictureFault(run);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(run.Running());
}

void TestWaylandKeys::gnomeCustomShortcuts() {
    if (!OnDesktop("GNOME"))
        QSKIP("runs in GNOME Shell (scripts/with-wayland gnome)");
    GnomeWindows windows;
    QVERIFY2(windows.Ok(), "the GTK portal's name is taken");
    ProgramRun run(QStringLiteral(SNAPVANE_EXE));
    QVERIFY(run.Ready());
    run.RemoveEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    run.WriteConfig(QuietSettings(run));

    // The two commands as custom shortcuts, as the keyboard settings make
    // them; the settings daemon's media-keys part binds them.
    QVERIFY(GnomeShortcut(0, QStringLiteral("<Control>F4"), Command(run, "--shot")));
    QVERIFY(GnomeShortcut(1, QStringLiteral("<Control>F3"), Command(run, "--toggle")));
    const QString base =
        QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");
    QVERIFY(
        Run(QStringLiteral("gsettings"),
            {QStringLiteral("set"), QStringLiteral("org.gnome.settings-daemon.plugins.media-keys"),
             QStringLiteral("custom-keybindings"),
             QStringLiteral("['%1custom0/', '%1custom1/']").arg(base)}));
    QProcess mediaKeys;
    mediaKeys.setStandardOutputFile(QProcess::nullDevice());
    mediaKeys.setStandardErrorFile(QProcess::nullDevice());
    mediaKeys.start(QStringLiteral("/usr/libexec/gsd-media-keys"));
    QVERIFY(mediaKeys.waitForStarted(kTimeout));
    const auto stop = qScopeGuard([&] {
        mediaKeys.terminate();
        if (!mediaKeys.waitForFinished(kTimeout))
            mediaKeys.kill();
        mediaKeys.waitForFinished(kTimeout);
    });
    QTRY_VERIFY_WITH_TIMEOUT(BusHas(QStringLiteral("org.gnome.SettingsDaemon.MediaKeys")),
                             kTimeout);

    QVERIFY(run.Start());
    QTRY_VERIFY2_WITH_TIMEOUT(windows.MainWindow() == Seen::Shown, qPrintable(run.Stderr()),
                              kTimeout);
    MutterKeyboard keyboard;
    QVERIFY2(keyboard.Start(), "no remote desktop session");

    QVERIFY(keyboard.Press({kLeftCtrl, kF3}));
    QTRY_VERIFY_WITH_TIMEOUT(windows.MainWindow() == Seen::Hidden, kTimeout);
    QVERIFY(keyboard.Press({kLeftCtrl, kF3}));
    QTRY_VERIFY_WITH_TIMEOUT(windows.MainWindow() == Seen::Shown, kTimeout);

    QVERIFY(keyboard.Press({kLeftCtrl, kF4}));
    QTRY_COMPARE_WITH_TIMEOUT(run.Pictures().size(), 1, kTimeout);
    const QString fault = PictureFault(run);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(run.Running());
}

void TestWaylandKeys::kdePortalHotkeys() {
    if (!OnDesktop("KDE"))
        QSKIP("runs in KDE Plasma (scripts/with-wayland kde)");
#ifndef KDE_FAKE_KEY
    QSKIP("built without the fake input helper (wayland-client, plasma-wayland-protocols)");
#endif
    // The program's own hotkey setting, bound through the desktop's portal:
    // capture on Ctrl+F5, show on Ctrl+F6.
    ProgramRun run(QStringLiteral(SNAPVANE_EXE));
    QVERIFY(run.Ready());
    run.RemoveEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    run.WriteConfig(QuietSettings(run) +
                    QStringList{QStringLiteral("HotKeyShow=6"), QStringLiteral("HotKeyCapture=5")});
    QVERIFY(run.Start());
    // Bound once KDE's shortcut service has them on their keys ("snapvane-2-116"
    // is Ctrl+F5 under the program's fixed session token).
    QVERIFY2(WaitForKdeShortcut(KdeShortcutComponent(), QStringLiteral("snapvane-2-116"),
                                int(Qt::ControlModifier) | Qt::Key_F5),
             qPrintable(run.Stderr()));
    QVERIFY2(WaitForKdeShortcut(KdeShortcutComponent(), QStringLiteral("snapvane-2-117"),
                                int(Qt::ControlModifier) | Qt::Key_F6),
             qPrintable(run.Stderr()));
    const QString noCapture = DesktopCapture::KWinWithoutCapture();
    if (!noCapture.isEmpty())
        QSKIP(qPrintable(noCapture));

    QVERIFY(KdePress({kLeftCtrl, kF5}));
    QTRY_COMPARE_WITH_TIMEOUT(run.Pictures().size(), 1, kTimeout);
    const QString fault = PictureFault(run);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // Ctrl+F4 is KWin's (desktop 4): a press never reaches the program. The
    // presses are a second apart, as the pictures' names are.
    QTest::qWait(1100);
    QVERIFY(KdePress({kLeftCtrl, kF4}));
    QTest::qWait(1100);
    QVERIFY(KdePress({kLeftCtrl, kF5}));
    QTRY_COMPARE_WITH_TIMEOUT(run.Pictures().size(), 2, kTimeout);
    QTest::qWait(1100);
    QCOMPARE(run.Pictures().size(), 2);
    QVERIFY(run.Running());
}

void TestWaylandKeys::gnomePortalHotkeys() {
    if (!OnDesktop("GNOME"))
        QSKIP("runs in GNOME Shell (scripts/with-wayland gnome)");
    if (!PortalOffers(QStringLiteral("GlobalShortcuts")))
        QSKIP("this GNOME (43) has no GlobalShortcuts portal: the hotkey tab names the "
              "commands to bind instead (gnomeCustomShortcuts, tst_wayland_window)");
    GnomeWindows windows;
    QVERIFY2(windows.Ok(), "the GTK portal's name is taken");
    ProgramRun run(QStringLiteral(SNAPVANE_EXE));
    QVERIFY(run.Ready());
    run.RemoveEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    run.WriteConfig(QuietSettings(run) +
                    QStringList{QStringLiteral("HotKeyShow=3"), QStringLiteral("HotKeyCapture=4")});
    // GNOME binds only for a program it knows by its desktop entry: the
    // installed program's, here in the session's applications folder.
    const QString entry =
        QDir::homePath() +
        QStringLiteral("/.local/share/applications/io.github.snapvane.Snapvane.desktop");
    QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
    QVERIFY(
        WriteAll(entry, (QStringLiteral("[Desktop Entry]\nType=Application\nName=Snapvane\nExec=") +
                         run.ExePath() + QStringLiteral("\n"))
                            .toUtf8()));
    QVERIFY(run.Start());
    QTRY_VERIFY2_WITH_TIMEOUT(windows.MainWindow() == Seen::Shown, qPrintable(run.Stderr()),
                              kTimeout);

    // New combinations: GNOME asks the user first, in a window of its
    // settings ("Add Keyboard Shortcuts", buttons "Cancel" and "Add").
    const auto question = [&] {
        windows.MainWindow();
        for (const QVariantMap& window : windows.Last())
            if (window.value(QStringLiteral("title")).toString() != kMainTitle)
                return window.value(QStringLiteral("title")).toString();
        return QString();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(!question().isEmpty(), qPrintable(run.Stderr()), 60000);
    QCOMPARE(question(), QStringLiteral("Add Keyboard Shortcuts"));
    // That window (GTK 4) takes no key nor click from the remote desktop
    // session here (Alt+A, Tab, Escape and a click on "Add" were tried), so
    // the test answers as "Add" does: it stores the shortcuts in GNOME's
    // settings, where GNOME finds them and asks no more, and the program
    // starts again (its question stays open on the screen).
    run.Kill();
    const QString storePath =
        QStringLiteral("/org/gnome/settings-daemon/global-shortcuts/io.github.snapvane.Snapvane/");
    QVERIFY(
        Run(QStringLiteral("gsettings"),
            {QStringLiteral("set"), QStringLiteral("org.gnome.settings-daemon.global-shortcuts"),
             QStringLiteral("applications"), QStringLiteral("['io.github.snapvane.Snapvane']")}));
    QVERIFY(
        Run(QStringLiteral("gsettings"),
            {QStringLiteral("set"),
             QStringLiteral("org.gnome.settings-daemon.global-shortcuts.application:") + storePath,
             QStringLiteral("shortcuts"),
             QStringLiteral("[('snapvane-2-114', {'description': <'Ctrl+F3'>, 'shortcuts': "
                            "<['<Control>F3']>}), ('snapvane-2-115', {'description': "
                            "<'Ctrl+F4'>, 'shortcuts': <['<Control>F4']>})]")}));
    QVERIFY(run.Start());
    QTRY_VERIFY2_WITH_TIMEOUT(windows.MainWindow() == Seen::Shown, qPrintable(run.Stderr()),
                              kTimeout);
    MutterKeyboard keyboard;
    QVERIFY2(keyboard.Start(), "no remote desktop session");

    // The shell grabs the keys once the question is answered; a press
    // before that goes to the window in front.
    for (int i = 0; i < 10 && run.Pictures().isEmpty(); ++i) {
        QVERIFY(keyboard.Press({kLeftCtrl, kF4}));
        QTest::qWait(1000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!run.Pictures().isEmpty(), qPrintable(run.Stderr()), kTimeout);
    const QString fault = PictureFault(run);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    QVERIFY(keyboard.Press({kLeftCtrl, kF3}));
    QTRY_VERIFY_WITH_TIMEOUT(windows.MainWindow() == Seen::Hidden, kTimeout);
    QVERIFY(keyboard.Press({kLeftCtrl, kF3}));
    QTRY_VERIFY_WITH_TIMEOUT(windows.MainWindow() == Seen::Shown, kTimeout);
    QVERIFY(run.Running());
}

QTEST_GUILESS_MAIN(TestWaylandKeys)
#include "tst_e2e_wayland_keys.moc"
