#include "desktop/wayland/WaylandFocusedWindow.h"
#include "desktop/wayland/WaylandSessionState.h"
#include "support/FrontWindowScenario.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

// The session and the window in front on a real headless sway 1.7
// (scripts/with-wayland sway): idle through KDE's idle protocol, ended by a
// virtual keyboard; the focused window through the foreign-toplevel protocol.
// No logind runs inside the test's namespaces, so the lock is reported as
// unknown there (the lock itself is checked against fakes over D-Bus).
class TestWaylandSession : public QObject {
    Q_OBJECT
private slots:
    void lockWithoutLogind();
    void idleEndsAtAKey();
    void focusedWindow();
};

void TestWaylandSession::lockWithoutLogind() {
    WaylandSessionState session;
    const SessionState::Support support = session.LockSupport();
    QVERIFY(!support.available);
    QVERIFY(!support.note.isEmpty());
    QVERIFY(!session.Locked());
}

void TestWaylandSession::idleEndsAtAKey() {
    WaylandSessionState session;
    const SessionState::Support support = session.IdleSupport();
    QVERIFY2(support.available, qPrintable(support.note));
    // sway 1.7 offers KDE's idle protocol only; 1.10 the standard one only.
    QVERIFY2(support.note.contains(QStringLiteral("ext-idle-notify-v1")) ||
                 support.note.contains(QStringLiteral("org_kde_kwin_idle")),
             qPrintable(support.note));

    QProcess keyboard;
    keyboard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyboard.start(QStringLiteral(WL_VIRTUAL_KEYBOARD), QStringList());
    QVERIFY(keyboard.waitForStarted());
    QVERIFY(keyboard.waitForReadyRead(10000));
    QCOMPARE(keyboard.readLine().trimmed(), QByteArray("ready"));

    QSignalSpy changes(&session, &SessionState::IdleChanged);
    session.WatchIdle(500);
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(session.Idle());

    keyboard.write("42\n"); // left Shift
    QVERIFY(keyboard.waitForReadyRead(10000));
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QVERIFY(!session.Idle());

    // Stopped: no more reports, however long nobody types.
    session.WatchIdle(0);
    QTest::qWait(1000);
    QCOMPARE(changes.size(), 2);
    keyboard.closeWriteChannel();
    keyboard.waitForFinished(5000);
}

void TestWaylandSession::focusedWindow() {
    QGuiApplication::setDesktopFileName(QStringLiteral("snapvane-focus-test"));
    WaylandFocusedWindow focus;
    QVERIFY(focus.Support().available);
    // sway names a program by its app_id alone.
    CheckFrontWindowFollows(focus, QStringLiteral("snapvane-focus-test"));
    if (QTest::currentTestFailed())
        return;
    // Both closed: the desktop itself has the focus.
    QTRY_VERIFY(focus.Current().none);
    QVERIFY(focus.Current().known);
}

QTEST_MAIN(TestWaylandSession)
#include "tst_wayland_session.moc"
