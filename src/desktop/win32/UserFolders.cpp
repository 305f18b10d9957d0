#include "desktop/UserFolders.h"

#include <QDir>

#include <shlobj.h>

namespace {

QString KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* folder = nullptr;
    QString out;
    if (SHGetKnownFolderPath(id, 0, nullptr, &folder) == S_OK)
        out = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
    CoTaskMemFree(folder);
    return out;
}

} // namespace

QString UserConfigFolder() {
    // %APPDATA%, the roaming per-user folder.
    QString out = KnownFolder(FOLDERID_RoamingAppData);
    if (out.isEmpty())
        out = QDir::homePath() + QStringLiteral("/AppData/Roaming");
    return out;
}

QString ProgramSettingsFolder() {
    return UserConfigFolder() + QStringLiteral("/Snapvane");
}

QStringList InstalledProgramRoots() {
    // A user may not write there; Qt's isWritable() would not tell.
    QStringList roots;
    for (const KNOWNFOLDERID* id :
         {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_Windows}) {
        const QString folder = KnownFolder(*id);
        if (!folder.isEmpty() && !roots.contains(folder, Qt::CaseInsensitive))
            roots << folder;
    }
    return roots;
}
