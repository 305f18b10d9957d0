#include "desktop/x11/XdgShellOpener.h"

#include <QProcess>
#include <QStringList>

void XdgShellOpener::Open(const QString& folder) {
    // A relative path beginning with "-" would be taken for an option.
    const QString argument =
        folder.startsWith(QLatin1Char('-')) ? QLatin1String("./") + folder : folder;
    QProcess::startDetached(QStringLiteral("xdg-open"), {argument});
}
