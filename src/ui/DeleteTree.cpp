#include "ui/DeleteTree.h"

#include "common/AppError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>

namespace {

DeleteTree::Remover& removerForTests() {
    static DeleteTree::Remover remover;
    return remover;
}

bool isLink(const QFileInfo& entry) {
    return entry.isSymLink() || entry.isJunction();
}

// A folder we are about to empty must be readable, searchable and writable
// by us; a read-only folder would otherwise keep its children.
void makeFolderWritable(const QString& folder) {
    const QFileDevice::Permissions needed =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions now = QFile::permissions(folder);
    if ((now & needed) != needed)
        QFile::setPermissions(folder, now | needed);
}

} // namespace

DeleteTree::DeleteTree()
    : m_remover(removerForTests() ? removerForTests() : Remover(&DeleteTree::RemoveEntry)) {}

QStringList DeleteTree::Run(const QString& folder) const {
    // Without the trailing separator the path names a link itself, not the
    // folder behind it.
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo top(path);
    if (path.isEmpty() || !top.isDir())
        throw EFileError(QStringLiteral("不是一个目录: ") + folder);

    QStringList failed;
    if (!isLink(top)) {
        makeFolderWritable(top.absoluteFilePath());
        Walk(top.absoluteFilePath(), failed);
    }
    // A link standing for the folder goes as a link; its target stays.
    if (!m_remover(top))
        failed << top.absoluteFilePath();
    return failed;
}

void DeleteTree::Walk(const QString& folder, QStringList& failed) const {
    // Listed in full first, so that removing does not disturb the listing.
    QList<QFileInfo> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        entries << it.fileInfo();
    }
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !isLink(entry)) {
            makeFolderWritable(entry.absoluteFilePath());
            Walk(entry.absoluteFilePath(), failed);
        }
        if (!m_remover(entry))
            failed << entry.absoluteFilePath();
    }
}

bool DeleteTree::RemoveEntry(const QFileInfo& entry) {
    const QString path = entry.absoluteFilePath();
    if (isLink(entry)) {
        // A link to a folder is a folder entry on some systems.
        return QFile::remove(path) || (entry.isDir() && QDir().rmdir(path));
    }
    if (entry.isDir())
        return QDir().rmdir(path);
    // Clearing read-only first, as some file systems refuse to delete a
    // read-only file.
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (!(now & QFileDevice::WriteOwner))
        QFile::setPermissions(path, now | QFileDevice::WriteOwner);
    return QFile::remove(path);
}

void DeleteTree::SetRemoverForTests(Remover remover) {
    removerForTests() = std::move(remover);
}
