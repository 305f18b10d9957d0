#include "desktop/xdg/XdgShellOpener.h"

#include "desktop/xdg/OwnEnvironment.h"

#include <QProcess>
#include <QStringList>

void XdgShellOpener::Open(const QString& folder) {
    // A relative path beginning with "-" would be taken for an option.
    const QString argument =
        folder.startsWith(QLatin1Char('-')) ? QLatin1String("./") + folder : folder;
    // The file manager, and what the user opens from it, gets the user's
    // environment, not the settings this program made for its own Qt.
    QProcess process;
    process.setProgram(QStringLiteral("xdg-open"));
    process.setArguments({argument});
    process.setProcessEnvironment(EnvironmentForChildren());
    process.startDetached();
}
