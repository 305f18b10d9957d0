#pragma once

#include <QString>

// The per-user entry that starts the program at log-on.
class AutorunEntry {
public:
    virtual ~AutorunEntry() = default;
    // Writes the entry `name` that starts `exePath`. False when its folder
    // cannot be opened or made; throws EAutorunError when the write is refused.
    virtual bool Write(const QString& name, const QString& exePath) = 0;
    // Deletes the entry; false when there was none or it could not be deleted.
    virtual bool Remove(const QString& name) = 0;
};
