#include "desktop/win32/Win32FocusedWindow.h"

#include <QFileInfo>

#include <iterator>

#include <windows.h>

SessionState::Support Win32FocusedWindow::Support() {
    return {true, QStringLiteral("前台窗口来自 Windows (GetForegroundWindow)")};
}

FocusAnswer Win32FocusedWindow::Current() {
    // Null while the focus moves between windows or on the secure desktop.
    const HWND window = GetForegroundWindow();
    if (!window)
        return FocusAnswer::Unknown(QStringLiteral("Windows 此刻没有告知前台窗口"));
    WindowIdentity identity;
    wchar_t title[512];
    const int length = GetWindowTextW(window, title, int(std::size(title)));
    identity.title = QString::fromWCharArray(title, length > 0 ? length : 0);

    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The least access that tells a program's file name; it is granted for
    // other users' programs too, except protected ones.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return FocusAnswer::Unknown(
            QStringLiteral("无法得知前台窗口所属的程序 (错误 %1)").arg(GetLastError()));
    wchar_t path[MAX_PATH * 2];
    DWORD size = DWORD(std::size(path));
    const bool named = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    if (!named)
        return FocusAnswer::Unknown(QStringLiteral("无法得知前台窗口所属的程序"));
    const QFileInfo file(QString::fromWCharArray(path, int(size)));
    identity.programs << file.fileName() << file.completeBaseName();
    return FocusAnswer::Window(identity);
}
