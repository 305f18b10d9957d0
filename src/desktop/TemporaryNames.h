#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The names of unfinished files: a whole-file write fills
// ".<name>.<pid>-<serial>.part" beside its target and then puts it in the
// target's place. The leading dot hides it; the process id tells whose it
// is, so the files of a process that died can be told apart and cleared.

// A name not given out before in this process, for an unfinished `name` of
// the process `pid`.
QString PartName(const QString& name, qint64 pid);

// The process that made `entry`, when it is an unfinished file of the file
// `name` (compared with `cs`), or of any file when `name` is empty.
std::optional<qint64> PartOwner(const QString& entry, const QString& name, Qt::CaseSensitivity cs);
