#pragma once

// Whole files for tests: written in one go, read back whole.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The file's bytes, or "<unreadable>" when it cannot be read, so a missing
// file never passes for an empty one.
QByteArray ReadAll(const QString& path);

// Writes `bytes` as the whole file, making missing folders on the way. A
// failure is recorded as a failure of the running test, naming the path,
// and returns false.
bool WriteAll(const QString& path, const QByteArray& bytes);

// The lines in UTF-8, each ended by CR LF, as the settings file has them.
QByteArray Crlf(const QStringList& lines);

// The file's inode number (0 when it cannot be had): the same number after a
// write means the file was written in place, not replaced.
ino_t Inode(const QString& path);
