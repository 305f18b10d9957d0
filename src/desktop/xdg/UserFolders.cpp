#include "desktop/UserFolders.h"

#include <QDir>

QString UserConfigFolder() {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString ProgramSettingsFolder() {
    return UserConfigFolder() + QStringLiteral("/snapvane");
}

QStringList InstalledProgramRoots() {
    return {QStringLiteral("/usr"),  QStringLiteral("/opt"), QStringLiteral("/bin"),
            QStringLiteral("/sbin"), QStringLiteral("/app"), QStringLiteral("/snap")};
}
