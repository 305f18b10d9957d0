#pragma once

#include "desktop/LocaleFormats.h"

// The current user's short date and time formats, as every program of the
// session reads them (LOCALE_SSHORTDATE, LOCALE_STIMEFORMAT).
class Win32LocaleFormats final : public LocaleFormats {
public:
    Formats Read() override;
    // Sets both and tells every top-level window ("intl"), waiting at most a
    // moment for each.
    bool Set(const Formats& formats) override;
};
