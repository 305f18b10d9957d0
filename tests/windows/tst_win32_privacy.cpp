// The window list through the real window on the Win32 platform, under Wine
// on an X server: while a window of the test's own whose title holds a
// listed word is the foreground window, no scheduled picture is written and
// the status bar says why, and a user's shot is refused; retitled, or behind
// another window, it lets pictures through again. A window retitled to a
// listed one while the screen is read drops that picture.
#include "support/PrivacyDesktop.h"

#include <QtTest>

class TestWin32Privacy : public QObject {
    Q_OBJECT
private:
    PrivacyDesktop m_desktop;

private slots:
    void listedWindowInFront() { m_desktop.ListedWindowInFront(); }
    void titleChangedDuringTheGrab() { m_desktop.TitleChangedDuringTheGrab(); }
};

QTEST_MAIN(TestWin32Privacy)
#include "tst_win32_privacy.moc"
