// The privacy options end to end through the window and the desktop's own
// platform, on a real X server (Xvfb with openbox) and in a headless sway:
// a window of the list in front, or one that comes to the front while the
// screen is read, keeps the picture out; on X11 the screensaver turned on
// with `xset s activate` pauses the schedule. Idle needs minutes without
// input on a real desktop, so it is a fake session's; "cannot tell" is a
// fake focus's.
#include "app/ufrmMain.h"
#include "desktop/Platform.h"
#include "support/PrivacyDesktop.h"
#include "support/TestSupport.h"
#include "support/XTestClient.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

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
    }

    void screensaverPausesTheSchedule() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the X screensaver");
        QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("reset")}));
        auto w = m_desktop.MakeWindow(CreatePlatform(), {QStringLiteral("PauseWhenLocked=True")});
        m_desktop.Interval(*w);
        QCOMPARE(m_desktop.PicturesWritten(*w), 1);

        QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("activate")}));
        // Known at the grab itself, whether or not its notice came yet.
        for (int i = 0; i < 3; ++i)
            m_desktop.Interval(*w);
        QCOMPARE(m_desktop.PicturesWritten(*w), 1);
        QCOMPARE(w->Message(), QStringLiteral("已锁屏，暂停截屏"));
        QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), QStringLiteral("—"));

        QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("reset")}));
        QTRY_VERIFY(Control<QLabel>(*w, "lblInterval")->text() != QStringLiteral("—"));
        m_desktop.Interval(*w);
        QCOMPARE(m_desktop.PicturesWritten(*w), 2);
        QVERIFY2(m_desktop.Errors().isEmpty(), qPrintable(m_desktop.Errors().join('\n')));
    }

    void idlePausesTheSchedule() {
        Platform platform = CreatePlatform();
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
        Platform platform = CreatePlatform();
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
