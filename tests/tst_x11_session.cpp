#include "desktop/x11/X11FocusedWindow.h"
#include "desktop/x11/X11SessionState.h"
#include "support/FrontWindowScenario.h"
#include "support/XTestClient.h"

#include <QGuiApplication>
#include <QtTest>

#include <X11/keysym.h>

// The session and the window in front on a real X server (Xvfb with openbox):
// the server's screensaver turned on and off with xset, idle time ended by
// XTEST input, and windows of this process brought to the front. Once more
// offscreen, where both answer "cannot tell".
class TestX11Session : public QObject {
    Q_OBJECT
private slots:
    void init();
    void withoutX11CannotTell();
    void screensaverIsTheLock();
    void idleThenInput();
    void activeWindowAndItsTitle();
};

void TestX11Session::init() {
    if (const char* why = PlatformMismatch("withoutX11CannotTell"))
        QSKIP(why);
}

void TestX11Session::withoutX11CannotTell() {
    X11FocusedWindow focus;
    QVERIFY(!focus.Support().available);
    const FocusAnswer answer = focus.Current();
    QVERIFY(!answer.known);
    QVERIFY(!answer.reason.isEmpty());
    // Which is no picture at all once a list is set.
    QCOMPARE(int(WindowExclusions({QStringLiteral("x")}).Judge(focus).verdict),
             int(WindowExclusions::Verdict::Unknown));

    X11SessionState session;
    QVERIFY(!session.IdleSupport().available);
    QVERIFY(!session.IdleSupport().note.isEmpty());
    QVERIFY(!session.Locked());
    session.WatchIdle(100);
    QTest::qWait(300);
    QVERIFY(!session.Idle());
}

void TestX11Session::screensaverIsTheLock() {
    X11SessionState session;
    QVERIFY(session.LockSupport().available);
    QVERIFY(!session.Locked());
    session.WatchLock(true);
    QSignalSpy changes(&session, &SessionState::LockedChanged);

    QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("activate")}));
    // Known at once when asked, before any event has come.
    QVERIFY(session.Locked());
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);

    QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("reset")}));
    QVERIFY(!session.Locked());
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);

    // Not watched: the server's notices no longer reach us.
    session.WatchLock(false);
    QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("activate")}));
    QTest::qWait(300);
    QCOMPARE(changes.size(), 2);
    QVERIFY(session.Locked()); // still known when asked
    QVERIFY(Xset({QStringLiteral("s"), QStringLiteral("reset")}));
}

void TestX11Session::idleThenInput() {
    XTestClient other;
    QVERIFY(other.Ok());
    X11SessionState session;
    QVERIFY(session.IdleSupport().available);
    other.WarpPointer(QPoint(10, 10));
    other.Sync();
    QVERIFY(session.IdleMs() >= 0);
    QVERIFY(session.IdleMs() < 5000);

    QSignalSpy changes(&session, &SessionState::IdleChanged);
    session.WatchIdle(500);
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(session.IdleMs() >= 500);
    QVERIFY(session.Idle());

    // A key press from outside is input like any other.
    other.Tap(XK_Shift_L);
    other.Sync();
    QVERIFY(session.IdleMs() < 500);
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QVERIFY(!session.Idle());
    session.WatchIdle(0);
}

void TestX11Session::activeWindowAndItsTitle() {
    X11FocusedWindow focus;
    QVERIFY(focus.Support().available);
    // WM_CLASS as Qt sets it: the program's name, both as instance and class.
    CheckFrontWindowFollows(focus, QStringLiteral("tst_x11_session"));
    if (QTest::currentTestFailed())
        return;
    // Closed: never named again. openbox leaves _NET_ACTIVE_WINDOW on the
    // gone window when nothing else takes the focus, which is "cannot tell".
    QTRY_VERIFY(focus.Current().none || !focus.Current().known);
    QVERIFY(focus.Current().window.title.isEmpty());
}

QTEST_MAIN(TestX11Session)
#include "tst_x11_session.moc"
