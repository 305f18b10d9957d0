#include "common/DeleteTree.h"

#include "common/AppError.h"
#include "common/FileStore.h"

#include <QFileInfo>

QStringList DeleteTree::Run(const QString& folder) const {
    // Without the trailing separator the path names a link itself, not the
    // folder behind it.
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo top(path);
    if (path.isEmpty() || !top.isDir())
        throw EFileError(QStringLiteral("不是一个目录: ") + folder);
    return FileStore::RemoveTree(top.absoluteFilePath());
}
