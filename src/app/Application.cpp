#include "app/Application.h"

#include "app/ErrorGuard.h"
#include "capture/MarkFont.h"
#include "desktop/xdg/OwnEnvironment.h"
#include "ui/Theme.h"

#include <QFont>
#include <QIcon>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Snapvane"));
    setOrganizationName(QStringLiteral("snapvane"));
    // The program ends when its main window closes, and only then.
    setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    ApplyDarkTheme(*this);
    // One face for every text the program shows (its dialogs and tooltips
    // too), so one CJK font file is opened instead of one per fallback.
    QFont base(QStringLiteral("Tahoma"));
    base.setPixelSize(13);
    setFont(base);
    // Ties the windows to the installed launcher and its icon.
    setDesktopFileName(QStringLiteral("io.github.snapvane.Snapvane"));
    setWindowIcon(QIcon(QStringLiteral(":/images/icon.png")));
}

void Application::PrepareEnvironment() {
    // The program draws with the CPU only; without the GL integration Qt
    // loads no OpenGL libraries, which keeps the resident size down.
    SetOwnEnvironment("QT_XCB_GL_INTEGRATION", "none");
    // Nothing in the program runs on GLib's main loop (its dialogs are Qt's
    // own), so Qt's own event dispatcher serves: less code resident and less
    // work on each timer tick.
    SetOwnEnvironment("QT_NO_GLIB", "1");
    // The window changes a few small areas a second (the clock, a digit of
    // the countdown). Sent as plain images they cost one write; through
    // MIT-SHM each flush also brings back a completion event, which wakes
    // Qt's event reader and then this thread a second time. The screen grab
    // uses MIT-SHM on its own and is not affected.
    SetOwnEnvironment("QT_XCB_NO_MITSHM", "1");
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
