// The session and the window in front on Windows, run under Wine on an X
// server: idle from GetLastInputInfo, ended by a key sent with SendInput; the
// foreground window by title and program. Wine never locks a session, so no
// lock notice ever comes from it: the lock is checked with the notice Windows
// would send (WM_WTSSESSION_CHANGE) posted to our hidden window by the test.
#include "desktop/win32/Win32FocusedWindow.h"
#include "desktop/win32/Win32SessionState.h"
#include "support/FrontWindowScenario.h"
#include "windows/PressShift.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtTest>

#include <windows.h>
#include <wtsapi32.h>

class TestWin32Session : public QObject {
    Q_OBJECT
private slots:
    void idleEndsAtAKey();
    void lockFromSessionNotices();
    void foregroundWindow();
};

void TestWin32Session::idleEndsAtAKey() {
    Win32SessionState session;
    QVERIFY(session.IdleSupport().available);
    QVERIFY(Win32SessionState::IdleMs() >= 0);

    QSignalSpy changes(&session, &SessionState::IdleChanged);
    session.WatchIdle(500);
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 10000);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(session.Idle());

    PressShift();
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 10000);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QVERIFY(!session.Idle());
    session.WatchIdle(0);
}

void TestWin32Session::lockFromSessionNotices() {
    Win32SessionState session;
    QSignalSpy changes(&session, &SessionState::LockedChanged);
    session.WatchLock(true);
    const HWND window = FindWindowW(L"Snapvane.Session", nullptr);
    QVERIFY(window);

    // A notice for another session's change is told as it is: only lock and
    // unlock count.
    QVERIFY(PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOGON, 0));
    QVERIFY(PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0));
    QTRY_COMPARE(changes.size(), 1);
    QVERIFY(changes.at(0).at(0).toBool());
    QVERIFY(session.Locked());
    QVERIFY(PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0));
    QTRY_COMPARE(changes.size(), 2);
    QVERIFY(!changes.at(1).at(0).toBool());
    QVERIFY(!session.Locked());

    // Stopped: the window goes, and nothing more is told.
    session.WatchLock(false);
    QVERIFY(!FindWindowW(L"Snapvane.Session", nullptr));
}

void TestWin32Session::foregroundWindow() {
    Win32FocusedWindow focus;
    QVERIFY(focus.Support().available);
    // The program's file name, as the process tells it.
    CheckFrontWindowFollows(focus, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QTEST_MAIN(TestWin32Session)
#include "tst_win32_session.moc"
