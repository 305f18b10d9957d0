#include "desktop/wayland/PortalShotFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QStringList PortalShotFile::DefaultFolders() {
    QStringList folders{QDir::homePath(), QDir::homePath() + QStringLiteral("/Pictures"),
                        QStringLiteral("/tmp")};
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty())
        folders << pictures;
    return folders;
}

PortalShotFile::PortalShotFile(const QUrl& uri, QStringList folders)
    : m_folders(std::move(folders)) {
    if (uri.isLocalFile())
        m_path = uri.toLocalFile();
}

QString PortalShotFile::WhyKept() const {
    if (m_path.isEmpty() || !QDir::isAbsolutePath(m_path))
        return QStringLiteral("不是本地文件");
    // lstat, so that a link is judged as a link and never followed.
    struct stat st {};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0)
        return QStringLiteral("文件不存在");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("不是普通文件");
    if (st.st_uid != ::getuid())
        return QStringLiteral("文件不属于当前用户");
    if (QDir::cleanPath(m_path) != m_path)
        return QStringLiteral("路径里有 \"..\" 或多余的 \"/\"");
    const QFileInfo info(m_path);
    if (info.fileName().startsWith(QLatin1Char('.')))
        return QStringLiteral("隐藏文件");
    // The folder holding it, with its links resolved, must be one of ours.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    for (const QString& allowed : m_folders) {
        const QString canonical = QFileInfo(allowed).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == folder)
            return {};
    }
    return QStringLiteral("不在截屏门户写入的文件夹里");
}

bool PortalShotFile::Remove() const {
    return WhyKept().isEmpty() && ::unlink(QFile::encodeName(m_path).constData()) == 0;
}
