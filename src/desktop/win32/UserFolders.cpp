#include "desktop/UserFolders.h"

#include <QDir>

#include <shlobj.h>

QString UserConfigFolder() {
    // %APPDATA%, the roaming per-user folder; the program's own settings go
    // to "Snapvane" below it.
    wchar_t* folder = nullptr;
    QString out;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder) == S_OK)
        out = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
    CoTaskMemFree(folder);
    if (out.isEmpty())
        out = QDir::homePath() + QStringLiteral("/AppData/Roaming");
    return out;
}
