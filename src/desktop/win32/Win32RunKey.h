#pragma once

#include "desktop/AutorunEntry.h"

// The log-on entry as a value of the current user's Run key
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run): the quoted path of
// the executable, which Explorer starts at log-on.
class Win32RunKey final : public AutorunEntry {
public:
    bool Write(const QString& name, const QString& exePath) override;
    bool Remove(const QString& name) override;

    // The value `name` holds; empty when there is none.
    static QString Read(const QString& name);
};
