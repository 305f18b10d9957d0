#include "desktop/win32/Win32LocaleFormats.h"

#include <windows.h>

namespace {

QString Get(LCTYPE type) {
    wchar_t buffer[128];
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    return n > 0 ? QString::fromWCharArray(buffer, n - 1) : QString();
}

bool Put(LCTYPE type, const QString& value) {
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, type, value.toStdWString().c_str());
}

} // namespace

LocaleFormats::Formats Win32LocaleFormats::Read() {
    return {Get(LOCALE_SSHORTDATE), Get(LOCALE_STIMEFORMAT)};
}

bool Win32LocaleFormats::Set(const Formats& formats) {
    const bool date = Put(LOCALE_SSHORTDATE, formats.shortDate);
    const bool time = Put(LOCALE_STIMEFORMAT, formats.time);
    // Named "intl", as Windows itself names a change of the regional
    // settings, so that other programs know to read their formats again. A
    // window that does not answer holds up the rest no longer than 10 ms.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                        SMTO_ABORTIFHUNG, 10, &result);
    return date && time;
}
