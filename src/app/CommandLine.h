#pragma once

#include "desktop/InstanceChannel.h"

class TfrmMain;

// What the command line asks for: the window, or a command for the instance
// that is already running on the same settings file.
enum class StartMode { Window, Shot, Toggle, Help, Usage };

StartMode ParseCommandLine(int argc, char** argv);
// Everything but the window: the usage text, or a command sent to the running
// instance. Returns the exit code.
int RunCommandLine(StartMode mode, int argc, char** argv);
// A second start on the same settings file: brings the running instance's
// window forward. Returns the exit code.
int ActivateRunningInstance(InstanceChannel& channel);
// Commands from other processes act on the window as its hotkeys do.
void DeliverCommands(InstanceChannel& channel, TfrmMain& window);
