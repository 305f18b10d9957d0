// The privacy options end to end through the window and the desktop's own
// platform, on a real X server (Xvfb with openbox) and in headless Wayland
// desktops: a window of the list in front, or one that comes to the front
// while the screen is read, keeps the picture out; on X11 the screensaver
// turned on with `xset s activate` pauses the schedule, on Wayland a locked
// session as the desktop tells it over D-Bus; idle as the desktop tells it,
// in seconds for minutes. "Cannot tell" is a fake focus's.
#include "app/ufrmMain.h"
#include "desktop/Platform.h"
#include "support/DesktopCapture.h"
#include "support/KdeKeys.h"
#include "support/MutterKeyboard.h"
#include "support/PrivacyDesktop.h"
#include "support/TestSupport.h"
#include "support/XTestClient.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>
#include <optional>

namespace {

// A press of the left Shift, as a user's, by whatever this desktop lets a
// test type with: XTest, GNOME's remote desktop, KWin's fake input, the
// wlroots virtual keyboard.
class ShiftKey {
public:
    bool Start() {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            return m_x.emplace().Ok();
        const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        if (desktop == QLatin1String("GNOME"))
            return m_mutter.Start();
        if (desktop == QLatin1String("KDE"))
            return true;
#ifdef WL_VIRTUAL_KEYBOARD
        m_keyboard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_keyboard.start(QStringLiteral(WL_VIRTUAL_KEYBOARD), QStringList());
        return m_keyboard.waitForStarted() && m_keyboard.waitForReadyRead(10000) &&
               m_keyboard.readLine().trimmed() == "ready";
#else
        return false;
#endif
    }
    bool Press() {
        if (m_x) {
            m_x->PressChord({XK_Shift_L});
            return true;
        }
        const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        if (desktop == QLatin1String("GNOME"))
            return m_mutter.Press({42});
        if (desktop == QLatin1String("KDE"))
            return PressKdeKeys({QStringLiteral("42")});
        m_keyboard.write("42\n");
        return m_keyboard.waitForReadyRead(10000);
    }
    ~ShiftKey() {
        if (m_keyboard.state() != QProcess::NotRunning) {
            m_keyboard.closeWriteChannel();
            m_keyboard.waitForFinished(5000);
        }
    }

private:
    std::optional<XTestClient> m_x;
    MutterKeyboard m_mutter;
    QProcess m_keyboard;
};

} // namespace

class TestPrivacyDesktop : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    PrivacyDesktop m_desktop;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb") &&
            QGuiApplication::platformName() != QLatin1String("wayland"))
            QSKIP("needs a desktop (X11 or Wayland)");
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
        // Where the desktop takes no pictures at all, the windows read a
        // stand-in screen; the window in front, the lock and idle stay the
        // desktop's own, and are what is checked.
        const QString noCapture = DesktopCapture::KWinWithoutCapture();
        if (!noCapture.isEmpty()) {
            qInfo().noquote() << "pictures from a stand-in screen:" << noCapture;
            m_desktop.makePlatform = [] {
                Platform platform = CreatePlatform();
                platform.grabber = std::make_unique<FakeGrabber>();
                return platform;
            };
        }
    }

    void screensaverPausesTheSchedule() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the X screensaver");
        QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("reset")}));
        // Known at the grab itself, whether or not its notice came yet.
        m_desktop.LockPausesTheSchedule([](TfrmMain&, bool on) {
            return Xset(
                {QStringLiteral("s"), on ? QStringLiteral("activate") : QStringLiteral("reset")});
        });
    }

    // The lock as a Wayland desktop tells it over D-Bus, with logind stood in
    // by scripts/with-wayland (SNAPVANE_WAYLAND_LOGIND=1). GNOME Shell and
    // KWin lock for real (their own lock screens, unlocked through logind
    // as a login manager would); sway, which cannot lock here, gets
    // logind's hint set as a locker that tells logind sets it.
    void lockedSessionPausesTheSchedule() {
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            QSKIP("the X server's screensaver is above");
        QDBusConnection system = QDBusConnection::systemBus();
        const QString login1 = QStringLiteral("org.freedesktop.login1");
        if (!system.isConnected() || !system.interface()->isServiceRegistered(login1).value())
            QSKIP("needs logind's stand-in (SNAPVANE_WAYLAND_LOGIND=1)");
        const QString session = QStringLiteral("/org/freedesktop/login1/session/") +
                                qEnvironmentVariable("XDG_SESSION_ID");
        const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
        const auto call = [](QDBusConnection bus, const QStringList& to, const QString& method,
                             const QVariantList& args) {
            QDBusMessage message = QDBusMessage::createMethodCall(to[0], to[1], to[2], method);
            message.setArguments(args);
            const QDBusMessage reply = bus.call(message, QDBus::Block, 20000);
            if (reply.type() != QDBusMessage::ReplyMessage)
                qWarning() << method << reply.errorMessage();
            return reply;
        };
        // The desktop's own lock, where it has one: service, path, interface.
        QStringList saver;
        for (const QStringList& candidate :
             {QStringList{QStringLiteral("org.gnome.Shell.ScreenShield"),
                          QStringLiteral("/org/gnome/ScreenSaver"),
                          QStringLiteral("org.gnome.ScreenSaver")},
              QStringList{QStringLiteral("org.freedesktop.ScreenSaver"),
                          QStringLiteral("/ScreenSaver"),
                          QStringLiteral("org.freedesktop.ScreenSaver")}}) {
            if (QDBusConnection::sessionBus().interface()->isServiceRegistered(candidate[0]))
                saver = candidate;
        }
        const auto saverActive = [&] {
            const QDBusMessage reply =
                call(QDBusConnection::sessionBus(), saver, QStringLiteral("GetActive"), {});
            return !reply.arguments().isEmpty() && reply.arguments().first().toBool();
        };
        const auto lock = [&](bool on) {
            const QStringList logindSession{login1, session, sessionInterface};
            if (saver.isEmpty()) {
                return call(system, logindSession, QStringLiteral("SetLockedHint"), {on}).type() ==
                       QDBusMessage::ReplyMessage;
            }
            if (on)
                call(QDBusConnection::sessionBus(), saver, QStringLiteral("Lock"), {});
            else
                call(system, logindSession, QStringLiteral("Unlock"), {});
            return QTest::qWaitFor([&] { return saverActive() == on; }, 20000);
        };
        qInfo() << "locked by" << (saver.isEmpty() ? QStringLiteral("logind's hint") : saver[0]);

        m_desktop.LockPausesTheSchedule([&](TfrmMain&, bool on) { return lock(on); });
    }

    // Idle as the desktop tells it, three "minutes" being three seconds
    // without input here; a key ends it.
    void idleOnTheDesktop() {
        ShiftKey shift;
        QVERIFY(shift.Start());
        m_desktop.IdleOnTheDesktop([&] { return shift.Press(); });
    }

    void idlePausesTheSchedule() {
        Platform platform = m_desktop.makePlatform();
        auto session = std::make_unique<FakeSessionState>();
        FakeSessionState* idle = session.get();
        platform.session = std::move(session);
        auto w = m_desktop.MakeWindow(std::move(platform), {QStringLiteral("PauseIdleMinutes=1")});
        idle->SetIdle(true);
        m_desktop.Interval(*w);
        QCOMPARE(m_desktop.PicturesWritten(*w), 0);
        QCOMPARE(w->Message(), QStringLiteral("无人操作，暂停截屏"));
        idle->SetIdle(false);
        m_desktop.Interval(*w);
        QCOMPARE(m_desktop.PicturesWritten(*w), 1);
    }

    void listedWindowInFront() { m_desktop.ListedWindowInFront(); }
    void titleChangedDuringTheGrab() { m_desktop.TitleChangedDuringTheGrab(); }

    void cannotTellWhichWindow() {
        Platform platform = m_desktop.makePlatform();
        auto focus = std::make_unique<FakeFocusedWindow>();
        focus->answer = FocusAnswer::Unknown(QStringLiteral("无从得知"));
        platform.focus = std::move(focus);
        auto w =
            m_desktop.MakeWindow(std::move(platform), {QStringLiteral("ExcludeWindows=password")});
        m_desktop.Interval(*w);
        QCOMPARE(m_desktop.PicturesWritten(*w), 0);
        QVERIFY(w->Message().contains(QStringLiteral("无从得知")));
        // Said once: the next skip leaves the status bar alone.
        w->SetMessage(QString());
        m_desktop.Interval(*w);
        QCOMPARE(m_desktop.PicturesWritten(*w), 0);
        QVERIFY(w->Message().isEmpty());
    }
};

QTEST_MAIN(TestPrivacyDesktop)
#include "tst_privacy_desktop.moc"
