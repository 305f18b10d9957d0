#include "app/Application.h"

#include "app/ErrorGuard.h"
#include "capture/MarkFont.h"
#include "desktop/QtEnvironment.h"
#include "desktop/UserFolders.h"
#include "settings/IniHelper.h"
#include "ui/Theme.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Snapvane"));
    setOrganizationName(QStringLiteral("snapvane"));
    // The program ends when its main window closes, and only then.
    setQuitOnLastWindowClosed(false);
    LocateSettings();
    InstallFontSubstitutions();
    LoadQtTranslations();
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

void Application::LoadQtTranslations() {
    // The window speaks Chinese, so Qt's own texts (the standard dialogs,
    // button boxes, the edits' context menu) do too, whatever the locale.
    // A program that carries its own Qt (Windows) has them beside itself.
    const QStringList folders{applicationDirPath() + QStringLiteral("/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto* qt = new QTranslator(this);
    for (const QString& folder : folders) {
        if (qt->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            installTranslator(qt);
            return;
        }
    }
    delete qt;
    std::fprintf(stderr,
                 "snapvane: qtbase_zh_CN.qm not found in %s; Qt's dialogs stay in English\n",
                 folders.join(QStringLiteral(", ")).toLocal8Bit().constData());
}

void Application::LocateSettings() {
    SetSettingsPlaces({ProgramSettingsFolder(), InstalledProgramRoots()});
}

void Application::PrepareEnvironment() {
    PrepareQtEnvironment();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
