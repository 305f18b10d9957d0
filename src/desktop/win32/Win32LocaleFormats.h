#pragma once

#include <QString>

// The current user's short date and time formats, as every program of the
// session reads them (LOCALE_SSHORTDATE, LOCALE_STIMEFORMAT).
class Win32LocaleFormats final {
public:
    struct Formats {
        QString shortDate;
        QString time;
    };

    static Formats Read();
    // Sets both and tells every top-level window ("intl"), waiting at most a
    // moment for each. False when the system refused one of them.
    static bool Set(const Formats& formats);
};
