#pragma once

#include <QString>

// Opens a folder in the desktop's file manager; failures are not reported.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void Open(const QString& folder) = 0;
};
