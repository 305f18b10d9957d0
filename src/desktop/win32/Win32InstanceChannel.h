#pragma once

#include "desktop/InstanceChannel.h"

#include <windows.h>

#include <QList>

// One instance per settings file: a named mutex of the session, named after
// the file's path, held for the life of the process. The running instance
// listens on a hidden message window of a class named the same way; another
// process posts a command to it.
class Win32InstanceChannel final : public InstanceChannel {
    Q_OBJECT
public:
    explicit Win32InstanceChannel(const QString& settingsPath);
    ~Win32InstanceChannel() override;

    bool Claim() override;
    void Listen() override;
    QString Send(Command command) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    QString m_path;
    std::wstring m_name;
    HANDLE m_mutex = nullptr;
    HWND m_window = nullptr;
};
