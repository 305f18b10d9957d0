#pragma once

#include <QString>

// The folder that holds the current user's configuration files of every
// program ($XDG_CONFIG_HOME, else ~/.config). The autostart entries and our
// own per-user settings live below it.
QString UserConfigFolder();
