#include "settings/StorageSettings.h"

StorageSettings ReadStorageSettings(QStringList* problems) {
    StorageSettings s;
    s.keepDays = ReadNumberOrDefault(Setting::KeepDays, problems);
    s.maxStorageGB = ReadNumberOrDefault(Setting::MaxStorageGB, problems);
    s.minFreeMB = ReadNumberOrDefault(Setting::MinFreeMB, problems);
    s.skipUnchanged = ReadTruthOrDefault(Setting::SkipUnchanged, problems);
    s.keepEveryMinutes = ReadNumberOrDefault(Setting::KeepEveryMinutes, problems);
    return s;
}
