#pragma once

#include "capture/DateTimeFormat.h"

class AutorunEntry;
class LocaleFormats;

// What the program changes in the system: its start at log-on, and the date
// and time formats of its own process.

// Stores `on` as the start-at-log-on setting, then writes or removes the
// system's entry for this program. Returns whether the setting was stored.
bool ApplyAutorun(AutorunEntry& entry, bool on);

// The formats the program works in: the user's own when they are already
// yyyy-MM-dd and HH:mm:ss; otherwise those are set (a refusal goes
// unnoticed here: the program then keeps the user's formats, and the
// conversions that need the forced ones say so) and read back.
FormatSettings ProgramFormats(LocaleFormats& formats);
