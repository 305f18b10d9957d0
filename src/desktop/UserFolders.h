#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the current user's configuration files of every
// program (on Linux $XDG_CONFIG_HOME, else ~/.config; on Windows the roaming
// application data folder). Linux's autostart entries and our own per-user
// settings live below it.
QString UserConfigFolder();

// The program's own folder below UserConfigFolder(), for its settings when
// they cannot go beside the executable.
QString ProgramSettingsFolder();

// The folders installed programs live in; a program there keeps its settings
// in ProgramSettingsFolder().
QStringList InstalledProgramRoots();
