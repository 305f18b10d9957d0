#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>

// Removes a folder with everything in it, children before their parent.
// Read-only and hidden entries go like any other. An entry that cannot be
// removed is skipped and the walk goes on; what stayed is reported back.
// Symbolic links are never followed: a link goes as a link, and whatever it
// points at outside the folder is left alone.
class DeleteTree final {
public:
    // Removes one entry: a file, a link or an already emptied folder.
    // False when the entry is still there.
    using Remover = std::function<bool(const QFileInfo& entry)>;

    DeleteTree();

    // Deletes `folder` (a trailing separator is allowed). Returns the paths
    // that could not be removed; empty when the folder is gone. Throws
    // EFileError, touching nothing, when `folder` names no existing folder.
    QStringList Run(const QString& folder) const;

    // The real removal of one entry.
    static bool RemoveEntry(const QFileInfo& entry);

    // Tests make entries fail through this; an empty function restores
    // RemoveEntry.
    static void SetRemoverForTests(Remover remover);

private:
    void Walk(const QString& folder, QStringList& failed) const;

    Remover m_remover;
};
