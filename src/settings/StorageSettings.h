#pragma once

#include "settings/Settings.h"

#include <QString>
#include <QStringList>

// The storage options as stored: a budget for old pictures, a free-space
// floor, and skipping pictures of an unchanged screen. Each number is one
// key of the settings table, which holds its range; 0 turns its option off.
struct StorageSettings {
    int keepDays = 0;     // the days with pictures kept, today among them
    int maxStorageGB = 0; // the most the pictures may take
    int minFreeMB = 0;    // below this much free space scheduled shots wait
    bool skipUnchanged = false;
    // The longest time without a saved picture.
    int keepEveryMinutes = SettingDefaultNumber(Setting::KeepEveryMinutes);

    qint64 MaxBytes() const { return qint64(maxStorageGB) * 1024 * 1024 * 1024; }
    bool operator==(const StorageSettings& o) const {
        return keepDays == o.keepDays && maxStorageGB == o.maxStorageGB &&
               minFreeMB == o.minFreeMB && skipUnchanged == o.skipUnchanged &&
               keepEveryMinutes == o.keepEveryMinutes;
    }
    bool operator!=(const StorageSettings& o) const { return !(*this == o); }
};

// Reads the five keys. A value that is no number (or no truth value), or
// lies outside its range, does not stop anything: its key's default is
// used and a line naming the key and the value is added to `problems`.
StorageSettings ReadStorageSettings(QStringList* problems = nullptr);
