#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The picture a screenshot portal wrote for us, and whether we may remove it
// once read. The answer comes over the session bus, so the path is checked
// rather than trusted: only a regular file of ours, directly inside one of
// the folders portals write into, is ever removed.
class PortalShotFile final {
public:
    // The folders portals write into: the home folder (GNOME), the
    // pictures folder (KDE) and /tmp (wlroots).
    static QStringList DefaultFolders();

    explicit PortalShotFile(const QUrl& uri, QStringList folders = DefaultFolders());

    // The local path; empty when the URI is not a local file.
    const QString& Path() const { return m_path; }
    // Empty when the file may be removed, else why not.
    QString WhyKept() const;
    // Removes the file when WhyKept() allows it; true when it is gone.
    bool Remove() const;

private:
    QString m_path;
    QStringList m_folders;
};
