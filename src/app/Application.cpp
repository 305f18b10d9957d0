#include "app/Application.h"

#include "app/ErrorGuard.h"
#include "capture/MarkFont.h"
#include "desktop/QtEnvironment.h"
#include "desktop/UserFolders.h"
#include "settings/IniHelper.h"
#include "ui/Theme.h"

#include <QFont>
#include <QIcon>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Snapvane"));
    setOrganizationName(QStringLiteral("snapvane"));
    // The program ends when its main window closes, and only then.
    setQuitOnLastWindowClosed(false);
    SetUserConfigFolder(UserConfigFolder());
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
    PrepareQtEnvironment();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
