// The privacy options through the real window on the Win32 platform, under
// Wine on an X server: while a window of the test's own whose title holds a
// listed word is the foreground window, no scheduled picture is written and
// the status bar says why, and a user's shot is refused; retitled, or behind
// another window, it lets pictures through again. A window retitled to a
// listed one while the screen is read drops that picture. Idle is Windows'
// own (GetLastInputInfo, ended by SendInput). Wine never locks a session:
// the lock is the notice Windows would send, posted by the test.
#include "app/ufrmMain.h"
#include "support/PrivacyDesktop.h"
#include "windows/PressShift.h"

#include <QLabel>
#include <QtTest>

#include <windows.h>
#include <wtsapi32.h>

namespace {

// The session's notice, as Windows sends it to the window the lock watch
// made; true once the window has heard it (its countdown shows the pause).
bool PostLock(TfrmMain& w, bool locked) {
    const HWND window = FindWindowW(L"Snapvane.Session", nullptr);
    if (!window || !PostMessageW(window, WM_WTSSESSION_CHANGE,
                                 locked ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK, 0))
        return false;
    return QTest::qWaitFor([&] {
        return (Control<QLabel>(w, "lblInterval")->text() == QStringLiteral("—")) == locked;
    });
}

} // namespace

class TestWin32Privacy : public QObject {
    Q_OBJECT
private:
    PrivacyDesktop m_desktop;

private slots:
    void listedWindowInFront() { m_desktop.ListedWindowInFront(); }
    void titleChangedDuringTheGrab() { m_desktop.TitleChangedDuringTheGrab(); }
    void lockPausesTheSchedule() { m_desktop.LockPausesTheSchedule(PostLock); }
    void idleOnTheDesktop() { m_desktop.IdleOnTheDesktop(PressShift); }
};

QTEST_MAIN(TestWin32Privacy)
#include "tst_win32_privacy.moc"
