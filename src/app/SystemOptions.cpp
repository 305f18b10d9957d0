#include "app/SystemOptions.h"

#include "desktop/AutorunEntry.h"
#include "desktop/LocaleFormats.h"
#include "settings/Settings.h"

#include <QCoreApplication>

namespace {
const QString kAutorunName = QStringLiteral("Snapvane");
const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kTime = QStringLiteral("HH:mm:ss");
} // namespace

bool ApplyAutorun(AutorunEntry& entry, bool on) {
    // The setting is written before the entry is touched.
    const bool stored = StoreTruthSetting(Setting::SysAutorun, on);
    if (on)
        entry.Write(kAutorunName, QCoreApplication::applicationFilePath());
    else
        entry.Remove(kAutorunName);
    return stored;
}

FormatSettings ProgramFormats(LocaleFormats& formats) {
    LocaleFormats::Formats now = formats.Read();
    if (now.shortDate != kDate || now.time != kTime) {
        formats.Set({kDate, kTime});
        now = formats.Read();
    }
    return FormatSettingsFor(now.shortDate, now.time);
}
