#include "desktop/win32/Win32RunKey.h"

#include "common/AppError.h"
#include "desktop/win32/WinPaths.h"

#include <QDir>

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RunKey final {
public:
    explicit RunKey(REGSAM access) {
        m_status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, access, nullptr,
                                   &m_key, nullptr);
    }
    ~RunKey() {
        if (m_status == ERROR_SUCCESS)
            RegCloseKey(m_key);
    }
    RunKey(const RunKey&) = delete;
    RunKey& operator=(const RunKey&) = delete;

    bool ok() const { return m_status == ERROR_SUCCESS; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
    LSTATUS m_status;
};

} // namespace

bool Win32RunKey::Write(const QString& name, const QString& exePath) {
    RunKey key(KEY_SET_VALUE);
    if (!key.ok())
        return false;
    // Quoted, so a path with spaces starts this program and nothing else.
    const std::wstring value =
        (QLatin1Char('"') + QDir::toNativeSeparators(exePath) + QLatin1Char('"')).toStdWString();
    const std::wstring valueName = name.toStdWString();
    const LSTATUS status = RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(value.c_str()),
                                          DWORD((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        throw EAutorunError(QStringLiteral("Failed to set data for '%1'").arg(name));
    return true;
}

bool Win32RunKey::Remove(const QString& name) {
    RunKey key(KEY_SET_VALUE);
    return key.ok() && RegDeleteValueW(key.get(), name.toStdWString().c_str()) == ERROR_SUCCESS;
}

QString Win32RunKey::Read(const QString& name) {
    RunKey key(KEY_QUERY_VALUE);
    if (!key.ok())
        return {};
    const std::wstring valueName = name.toStdWString();
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return QString::fromStdWString(value);
}
