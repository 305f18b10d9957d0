#include "desktop/wayland/WaylandFocusedWindow.h"
#include "desktop/wayland/WaylandSessionState.h"
#include "support/MutterKeyboard.h"

#include <QtTest>

// The session on a real headless GNOME Shell (scripts/with-wayland gnome):
// idle from Mutter's IdleMonitor, ended by a key of Mutter's remote desktop
// service; the window in front, which GNOME tells no program, reported as
// unknown with its reason. The shell's screensaver service is locked only
// through its own shield (no headless lock here), so the lock is checked
// against fakes over D-Bus (tst_session_lock_dbus).
class TestWaylandGnomeSession : public QObject {
    Q_OBJECT
private slots:
    void idleEndsAtAKey();
    void frontWindowUntold();
};

void TestWaylandGnomeSession::idleEndsAtAKey() {
    WaylandSessionState session;
    const SessionState::Support support = session.IdleSupport();
    QVERIFY2(support.available, qPrintable(support.note));
    QVERIFY(support.note.contains(QStringLiteral("Mutter")));

    MutterKeyboard keyboard;
    QVERIFY2(keyboard.Start(), "no remote desktop session");
    QSignalSpy changes(&session, &SessionState::IdleChanged);
    session.WatchIdle(500);
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 10000);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(session.Idle());

    QVERIFY(keyboard.Press({42})); // left Shift
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 10000);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QVERIFY(!session.Idle());
    session.WatchIdle(0);
}

void TestWaylandGnomeSession::frontWindowUntold() {
    WaylandFocusedWindow focus;
    const SessionState::Support support = focus.Support();
    QVERIFY(!support.available);
    QVERIFY2(support.note.contains(QStringLiteral("GNOME")), qPrintable(support.note));
    const FocusAnswer answer = focus.Current();
    QVERIFY(!answer.known);
    QCOMPARE(answer.reason, support.note);
}

QTEST_MAIN(TestWaylandGnomeSession)
#include "tst_wayland_gnome_session.moc"
