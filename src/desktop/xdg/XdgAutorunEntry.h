#pragma once

#include "desktop/AutorunEntry.h"

// The log-on entry as an XDG autostart file:
// $XDG_CONFIG_HOME/autostart/<name>.desktop, ~/.config/autostart when the
// variable is unset or not absolute. Relies on the session reading that
// folder at log-on (every XDG-compliant desktop does) and on the Desktop Entry
// quoting rules for Exec, so any executable path starts that program alone.
class XdgAutorunEntry final : public AutorunEntry {
public:
    bool Write(const QString& name, const QString& exePath) override;
    bool Remove(const QString& name) override;

    static QString AutostartFolder();

private:
    static QString EntryPath(const QString& name);
};
