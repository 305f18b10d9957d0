#pragma once

#include "desktop/ShellOpener.h"

// Opens a folder with xdg-open, the desktop's own choice of file manager.
// Relies on xdg-open being on PATH; when it is not, nothing happens.
class XdgShellOpener final : public ShellOpener {
public:
    void Open(const QString& folder) override;
};
