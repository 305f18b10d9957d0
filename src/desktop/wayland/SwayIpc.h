#pragma once

#include <QString>

// What sway tells a program over its IPC socket ($SWAYSOCK). A Wayland
// client never learns where the pointer is on the desktop; sway's focused
// output is the nearest it tells: the output the pointer last moved onto
// (while focus follows the mouse, sway's default) or where the keyboard
// focus was moved since.
namespace SwayIpc {

// Whether this session has sway's socket at all.
bool Available();
// The focused output's name (as xdg-output and `swaymsg -t get_outputs`
// name it); empty with `error` set, in words for the user, when sway does
// not answer.
QString FocusedOutput(QString* error);

} // namespace SwayIpc
