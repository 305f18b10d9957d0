#pragma once

#include <sys/resource.h>

// Lowers this process's file-size limit for the life of the object, with the
// signal that would end the process ignored, so a write past the limit fails
// with EFBIG as on a full disk. Works as root, where permission bits do not.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be lowered; a test should not go on.
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_ok = false;
};
