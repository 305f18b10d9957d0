#include "desktop/win32/Win32ShellOpener.h"

#include <QDir>

#include <windows.h>

#include <shellapi.h>

void Win32ShellOpener::Open(const QString& folder) {
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
