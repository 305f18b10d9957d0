#pragma once

#include <QString>
#include <QStringList>

// The four settings operations. Each stands alone: it finds "Config.ini",
// opens it, reads or writes one value and closes it again.
//
// Location: next to the executable when that folder is writable, otherwise
// snapvane/Config.ini in the user's configuration folder.
QString ReadIniString(const QString& section, const QString& key, const QString& def);
// The stored number by the integer reading rule; `def` when the key is
// absent or its text is no number; -1 when the file cannot be read.
int ReadIniInteger(const QString& section, const QString& key, int def);
// True once written; false when the platform refused the write.
bool WriteIniString(const QString& section, const QString& key, const QString& value);
bool WriteIniInteger(const QString& section, const QString& key, int value);

// The settings file's full path as the four operations use it.
QString ConfigFilePath();
// Where the settings go when they cannot go beside the executable, and the
// folders that hold installed programs; the platform layer knows both.
struct SettingsPlaces {
    QString userFolder;       // the program's own folder in the user's profile
    QStringList programRoots; // /usr, /opt, C:/Program Files, ...
};
// The location rule for an executable in `appDir`.
QString ConfigFilePathIn(const QString& appDir, const SettingsPlaces& places);
// Set once at start-up.
void SetSettingsPlaces(const SettingsPlaces& places);
// Whether `appDir` lies in one of `roots` (letter case aside): an installed
// program, whose settings never go beside the executable.
bool IsSystemProgramFolder(const QString& appDir, const QStringList& roots);
// Tests point the settings at a file of their own; an empty path restores the
// normal location.
void SetConfigFilePathForTests(const QString& path);
