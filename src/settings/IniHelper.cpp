#include "settings/IniHelper.h"

#include "settings/Conversions.h"
#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace {

QString& testPath() {
    static QString path;
    return path;
}

SettingsPlaces& settingsPlaces() {
    static SettingsPlaces places;
    return places;
}

// Errors of any kind while the file is made or used turn into the
// operation's failure result; the callers never look further.
template <typename T, typename F> T orFailure(T failure, F&& operation) {
    try {
        return operation();
    } catch (const std::exception&) {
        return failure;
    }
}

} // namespace

bool IsSystemProgramFolder(const QString& appDir, const QStringList& roots) {
    // Windows' file names ignore case; on Linux no real folder differs from
    // a root only in case.
    const QString path = QDir::cleanPath(QFileInfo(appDir).absoluteFilePath());
    for (const QString& root : roots) {
        const QString r = QDir::cleanPath(root);
        if (path.compare(r, Qt::CaseInsensitive) == 0 ||
            path.startsWith(r + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString ConfigFilePathIn(const QString& appDir, const SettingsPlaces& places) {
    // QFileInfo::isWritable() asks the system (access W_OK), so a read-only
    // mount counts as not writable as well. An installed program keeps its
    // settings with the user even when it could write beside itself (root,
    // or Windows, where Qt looks only at the folder's read-only flag).
    const QFileInfo dir(appDir);
    if (dir.isDir() && dir.isWritable() && !IsSystemProgramFolder(appDir, places.programRoots))
        return QDir(appDir).filePath(QStringLiteral("Config.ini"));
    return places.userFolder + QStringLiteral("/Config.ini");
}

QString ConfigFilePath() {
    if (!testPath().isEmpty())
        return testPath();
    // Qt's own idea of the folder serves until the platform layer said it.
    SettingsPlaces places = settingsPlaces();
    if (places.userFolder.isEmpty())
        places.userFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/snapvane");
    return ConfigFilePathIn(QCoreApplication::applicationDirPath(), places);
}

void SetSettingsPlaces(const SettingsPlaces& places) {
    settingsPlaces() = places;
}

void SetConfigFilePathForTests(const QString& path) {
    testPath() = path;
}

QString ReadIniString(const QString& section, const QString& key, const QString& def) {
    return orFailure(QString(),
                     [&] { return IniFile(ConfigFilePath()).ReadString(section, key, def); });
}

int ReadIniInteger(const QString& section, const QString& key, int def) {
    return orFailure(-1, [&] {
        return ReadIntegerText(IniFile(ConfigFilePath()).ReadString(section, key, QString()), def);
    });
}

bool WriteIniString(const QString& section, const QString& key, const QString& value) {
    return orFailure(false, [&] {
        const QString path = ConfigFilePath();
        // The per-user folder may not exist yet; a failure here shows in the write.
        QDir().mkpath(QFileInfo(path).absolutePath());
        IniFile(path).WriteString(section, key, value);
        return true;
    });
}

bool WriteIniInteger(const QString& section, const QString& key, int value) {
    return WriteIniString(section, key, QString::number(value));
}
