#pragma once

#include "desktop/ShellOpener.h"

// Opens a folder with the shell's "open" verb (Explorer, or what the user
// chose instead).
class Win32ShellOpener final : public ShellOpener {
public:
    void Open(const QString& folder) override;
};
