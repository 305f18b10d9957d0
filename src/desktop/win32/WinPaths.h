#pragma once

#include <QList>
#include <QString>

#include <windows.h>

#include <optional>
#include <string>

// Paths and errors as the wide Win32 calls want them.

// `path` made absolute with backslashes and the "\\?\" prefix, so that no
// call is held to MAX_PATH. UNC paths become "\\?\UNC\server\share\...".
std::wstring LongPath(const QString& path);

// The wide string as a QString.
inline QString FromWide(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// The system's words for `error` (GetLastError() when omitted).
QString ErrorText(DWORD error = GetLastError());

// The mount a test makes `path` count as (FileStore::SetMountIdentityForTests);
// nothing for the real one. Windows shows a volume mounted in a folder as a
// reparse point, which is never entered; tests fake the rest.
std::optional<quint64> FakeMountForTests(const QString& path);

// Every entry of `folder` but "." and "..", listed in full before the
// caller acts on any, so that removing entries does not disturb the
// listing. Nothing when the folder cannot be read.
std::optional<QList<WIN32_FIND_DATAW>> FolderEntries(const QString& folder);

// A handle that closes itself.
class UniqueHandle final {
public:
    explicit UniqueHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const {
        return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr;
    }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (*this)
            CloseHandle(m_handle);
        m_handle = handle;
    }
    // Closes now and says whether the close succeeded.
    bool close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || handle == nullptr || CloseHandle(handle);
    }

private:
    HANDLE m_handle;
};
