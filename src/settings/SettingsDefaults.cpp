#include "settings/SettingsDefaults.h"

#include <QDir>
#include <QStandardPaths>

QString DefaultRootSavePath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("Snapvane/");
}
