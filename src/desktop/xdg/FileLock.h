#pragma once

#include <QString>

// An advisory lock on a file that ends with the process, however it ends
// (flock). The file stays; only the lock goes.
class FileLock final {
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    enum class Result { Taken, Busy, Failed };
    // Creates the file when needed and takes the lock without waiting.
    Result TryLock();
    // True when a process holds the lock; the file is never created.
    bool HeldElsewhere() const;

private:
    QString m_path;
    int m_fd = -1;
};
