#include "settings/StorageSettings.h"

#include "common/AppError.h"
#include "settings/Conversions.h"
#include "settings/Settings.h"

namespace {

QString Problem(Setting key, const QString& text) {
    return QStringLiteral("设置 %1=%2 无效，已使用默认值 %3")
        .arg(SettingName(key), text, SettingDefault(key));
}

// The stored number when it converts and lies in `low` … `high` (or is 0
// where 0 turns the option off); else the default, and the problem told.
int ReadRanged(Setting key, int low, int high, bool zeroIsOff, QStringList* problems) {
    const QString text = ReadSetting(key);
    int value = 0;
    if (TryStrToInt(text, value) && ((zeroIsOff && value == 0) || (value >= low && value <= high)))
        return value;
    if (problems)
        *problems << Problem(key, text);
    return StrToInt(SettingDefault(key));
}

} // namespace

StorageSettings ReadStorageSettings(QStringList* problems) {
    StorageSettings s;
    s.keepDays = ReadRanged(Setting::KeepDays, 1, StorageSettings::kMaxKeepDays, true, problems);
    s.maxStorageGB =
        ReadRanged(Setting::MaxStorageGB, 1, StorageSettings::kMaxStorageGB, true, problems);
    s.minFreeMB = ReadRanged(Setting::MinFreeMB, 1, StorageSettings::kMaxMinFreeMB, true, problems);
    try {
        s.skipUnchanged = ReadTruthSetting(Setting::SkipUnchanged);
    } catch (const EConvertError&) {
        if (problems)
            *problems << Problem(Setting::SkipUnchanged, ReadSetting(Setting::SkipUnchanged));
        s.skipUnchanged = StrToBool(SettingDefault(Setting::SkipUnchanged));
    }
    s.keepEveryMinutes = ReadRanged(Setting::KeepEveryMinutes, 1,
                                    StorageSettings::kMaxKeepEveryMinutes, false, problems);
    return s;
}
