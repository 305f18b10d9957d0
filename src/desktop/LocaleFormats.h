#pragma once

#include <QString>

// The user's short date and time formats, in the system's own notation
// (yyyy-MM-dd, HH:mm:ss).
class LocaleFormats {
public:
    struct Formats {
        QString shortDate;
        QString time;
    };

    virtual ~LocaleFormats() = default;
    // The formats in force now.
    virtual Formats Read() = 0;
    // Makes `formats` the user's and tells whoever reads them. False when the
    // system refused one of them.
    virtual bool Set(const Formats& formats) = 0;
};
