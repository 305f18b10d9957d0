// The privacy options end to end through the window and the desktop's own
// platform, on a real X server (Xvfb with openbox) and in headless Wayland
// desktops: a window of the list in front, or one that comes to the front
// while the screen is read, keeps the picture out; on X11 the screensaver
// turned on with `xset s activate` pauses the schedule, on Wayland a locked
// session as the desktop tells it over D-Bus; idle as the desktop tells it,
// in seconds for minutes. "Cannot tell" is a fake focus's.
#include "app/ufrmMain.h"
#include "desktop/Platform.h"
#include "support/KdeKeys.h"
#include "support/MutterKeyboard.h"
#include "support/TestSupport.h"
#include "support/XTestClient.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QLabel>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

namespace {

class Window final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {}
};

// The X11 grab, with something done between reading the screen and handing
// the picture on (X11 grabs finish before Grab returns).
class GrabberBetween final : public ScreenGrabber {
public:
    GrabberBetween(std::unique_ptr<ScreenGrabber> real, std::function<void()> between)
        : m_real(std::move(real)), m_between(std::move(between)) {}
    QRect PrimaryRect() override { return m_real->PrimaryRect(); }
    bool CanIncludePointer() const override { return m_real->CanIncludePointer(); }
    int AccuracyMs() const override { return m_real->AccuracyMs(); }
    void Grab(QImage& target, bool includePointer, Done done) override {
        m_real->Grab(target, includePointer, [this, done](const Result& result) {
            m_between();
            done(result);
        });
    }
    void ReleaseMemory(QImage& target) override { m_real->ReleaseMemory(target); }

private:
    std::unique_ptr<ScreenGrabber> m_real;
    std::function<void()> m_between;
};

// The desktop's own session state, with the idle watch's minutes taken as
// seconds: the desktop's own idle notices after real time without input,
// and real input ending them, in a test's time.
class SecondsForMinutes final : public SessionState {
public:
    explicit SecondsForMinutes(std::unique_ptr<SessionState> real) : m_real(std::move(real)) {
        connect(m_real.get(), &SessionState::LockedChanged, this, &SessionState::LockedChanged);
        connect(m_real.get(), &SessionState::IdleChanged, this, &SessionState::IdleChanged);
    }
    Support LockSupport() override { return m_real->LockSupport(); }
    Support IdleSupport() override { return m_real->IdleSupport(); }
    void WatchLock(bool on) override { m_real->WatchLock(on); }
    bool Locked() override { return m_real->Locked(); }
    void WatchIdle(qint64 ms) override { m_real->WatchIdle(ms / 60); }
    bool Idle() const override { return m_real->Idle(); }

private:
    std::unique_ptr<SessionState> m_real;
};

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
    std::unique_ptr<WindowFixture> m_fx;

    // A window on `platform` with its schedule running at interval 2.
    std::unique_ptr<TfrmMain> MakeWindow(Platform platform, const QStringList& more) {
        // The fixture before goes first: it takes its settings file and
        // clock back when it goes.
        m_fx.reset();
        m_fx = std::make_unique<WindowFixture>();
        m_fx->WriteConfig(more + QStringList{QStringLiteral("RootSavePath=") + m_fx->Dir(),
                                             QStringLiteral("AutoCapture=True"),
                                             QStringLiteral("Interval=2"),
                                             QStringLiteral("SysAutorun=False"),
                                             QStringLiteral("IncludeCur=False")});
        auto w = std::make_unique<TfrmMain>(std::move(platform), std::make_unique<FakeDialogs>());
        // GNOME has no portal for the hotkeys, and the window says so a
        // moment after it starts: heard first, it does not cover what the
        // test reads in the status bar.
        if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("GNOME") &&
            !QTest::qWaitFor([&] { return w->Message().contains(QStringLiteral("Ctrl+F4")); },
                             10000))
            qWarning() << "GNOME's hotkey message did not come";
        return w;
    }
    // Two ticks: the second shoots.
    void Interval(TfrmMain& w) {
        for (int i = 0; i < 2; ++i) {
            m_fx->now = m_fx->now.addSecs(1);
            w.Guard([&] { w.tmrIntervalTimer(); });
        }
        if (!m_fx->errors.isEmpty())
            qWarning() << m_fx->errors;
    }
    int Pictures() const { return PicturesUnder(m_fx->Dir()); }
    // Brings a window of ours titled `title` to the front and waits until
    // the desktop says so.
    static bool InFront(Window& window, const QString& title) {
        window.setTitle(title);
        window.setGeometry(100, 100, 300, 200);
        window.show();
        window.requestActivate();
        const std::unique_ptr<FocusedWindow> focus = CreatePlatform().focus;
        return QTest::qWaitFor([&] { return focus->Current().window.title == title; }, 5000);
    }
    // The pictures once every grab asked for has finished (a compositor's
    // finish later).
    int PicturesWritten(TfrmMain& w) {
        if (!QTest::qWaitFor([&] { return w.Shots().Idle(); }, 10000))
            return -1;
        return Pictures();
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb") &&
            QGuiApplication::platformName() != QLatin1String("wayland"))
            QSKIP("needs a desktop (X11 or Wayland)");
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    }

    void screensaverPausesTheSchedule() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the X screensaver");
        QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("reset")}));
        auto w = MakeWindow(CreatePlatform(), {QStringLiteral("PauseWhenLocked=True")});
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 1);

        QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("activate")}));
        // Known at the grab itself, whether or not its notice came yet.
        for (int i = 0; i < 3; ++i)
            Interval(*w);
        QCOMPARE(PicturesWritten(*w), 1);
        QCOMPARE(w->Message(), QStringLiteral("已锁屏，暂停截屏"));
        QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("—"));

        QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("reset")}));
        QTRY_VERIFY(Control<QLabel>(*w, "lblInterval")->text() != QStringLiteral("—"));
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 2);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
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

        auto w = MakeWindow(CreatePlatform(), {QStringLiteral("PauseWhenLocked=True")});
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 1);

        QVERIFY(lock(true));
        for (int i = 0; i < 3; ++i)
            Interval(*w);
        QCOMPARE(PicturesWritten(*w), 1);
        QCOMPARE(w->Message(), QStringLiteral("已锁屏，暂停截屏"));
        QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("—"));

        QVERIFY(lock(false));
        QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(*w, "lblInterval")->text() != QStringLiteral("—"),
                                 10000);
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 2);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    // Idle as the desktop tells it, three "minutes" being three seconds
    // without input here; a key ends it.
    void idleOnTheDesktop() {
        ShiftKey shift;
        QVERIFY(shift.Start());
        Platform platform = CreatePlatform();
        platform.session = std::make_unique<SecondsForMinutes>(std::move(platform.session));
        auto w = MakeWindow(std::move(platform), {QStringLiteral("PauseIdleMinutes=3")});
        QLabel* countdown = Control<QLabel>(*w, "lblInterval");
        // The window's own timer goes on meanwhile, and shoots until the pause.
        QTRY_COMPARE_WITH_TIMEOUT(countdown->text(), QStringLiteral("—"), 15000);
        const int before = PicturesWritten(*w);
        Interval(*w);
        Interval(*w);
        // Only idle is on, so the pause is idle's. (Its words are not read
        // here: a desktop that is idle already pauses the window before its
        // start has said everything, and the pause is told only once.)
        QCOMPARE(PicturesWritten(*w), before);

        QVERIFY(shift.Press());
        QTRY_VERIFY_WITH_TIMEOUT(countdown->text() != QStringLiteral("—"), 10000);
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), before + 1);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    void idlePausesTheSchedule() {
        Platform platform = CreatePlatform();
        auto session = std::make_unique<FakeSessionState>();
        FakeSessionState* idle = session.get();
        platform.session = std::move(session);
        auto w = MakeWindow(std::move(platform), {QStringLiteral("PauseIdleMinutes=1")});
        idle->SetIdle(true);
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 0);
        QCOMPARE(w->Message(), QStringLiteral("无人操作，暂停截屏"));
        idle->SetIdle(false);
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 1);
    }

    void listedWindowInFront() {
        auto w = MakeWindow(CreatePlatform(), {QStringLiteral("ExcludeWindows=password|隐私浏览")});
        Window window;
        QVERIFY(InFront(window, QStringLiteral("Vault - Password Manager")));
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 0);
        QVERIFY2(w->Message().contains(QStringLiteral("password")), qPrintable(w->Message()));
        // The user's shot is refused, with a message.
        w->Guard([&] { w->ShotCommand(); });
        QCOMPARE(PicturesWritten(*w), 0);
        QCOMPARE(m_fx->errors.size(), 1);

        QVERIFY(InFront(window, QStringLiteral("Notes")));
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 1);
    }

    void titleChangedDuringTheGrab() {
        Window window;
        QVERIFY(InFront(window, QStringLiteral("Notes")));
        Platform platform = CreatePlatform();
        bool retitle = true;
        platform.grabber = std::make_unique<GrabberBetween>(std::move(platform.grabber), [&] {
            if (retitle)
                QVERIFY(InFront(window, QStringLiteral("新标签页 - 隐私浏览")));
        });
        auto w = MakeWindow(std::move(platform), {QStringLiteral("ExcludeWindows=隐私浏览")});
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 0);
        QVERIFY2(w->Message().contains(QStringLiteral("隐私浏览")), qPrintable(w->Message()));

        retitle = false;
        QVERIFY(InFront(window, QStringLiteral("Notes")));
        Interval(*w);
        QVERIFY2(PicturesWritten(*w) == 1, qPrintable(w->Message()));
    }

    void cannotTellWhichWindow() {
        Platform platform = CreatePlatform();
        auto focus = std::make_unique<FakeFocusedWindow>();
        focus->answer = FocusAnswer::Unknown(QStringLiteral("无从得知"));
        platform.focus = std::move(focus);
        auto w = MakeWindow(std::move(platform), {QStringLiteral("ExcludeWindows=password")});
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 0);
        QVERIFY(w->Message().contains(QStringLiteral("无从得知")));
        // Said once: the next skip leaves the status bar alone.
        w->SetMessage(QString());
        Interval(*w);
        QCOMPARE(PicturesWritten(*w), 0);
        QVERIFY(w->Message().isEmpty());
    }
};

QTEST_MAIN(TestPrivacyDesktop)
#include "tst_privacy_desktop.moc"
