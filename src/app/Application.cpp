#include "app/Application.h"

#include "app/ErrorGuard.h"
#include "capture/MarkFont.h"
#include "ui/Theme.h"

#include <QIcon>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Snapvane"));
    setOrganizationName(QStringLiteral("snapvane"));
    // The program ends when its main window closes, and only then.
    setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    ApplyDarkTheme(*this);
    // Ties the windows to the installed launcher and its icon.
    setDesktopFileName(QStringLiteral("io.github.snapvane.Snapvane"));
    setWindowIcon(QIcon(QStringLiteral(":/images/icon.png")));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
