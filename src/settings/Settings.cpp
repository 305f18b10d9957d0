#include "settings/Settings.h"

#include "common/AppError.h"
#include "settings/Conversions.h"
#include "settings/IniHelper.h"
#include "settings/SettingsDefaults.h"

#include <QtGlobal>

namespace {

struct Row {
    SettingInfo info;
    QString (*def)();
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
#define SNAPVANE_SETTING_ROW(name, kind, def, firstStart, low, high, offShows)                     \
    {{Setting::name, QLatin1String(#name), SettingKind::kind, FirstStart::firstStart,              \
      SettingRange{low, high, offShows}},                                                          \
     [] { return QString(def); }},
        SNAPVANE_SETTINGS(SNAPVANE_SETTING_ROW)
#undef SNAPVANE_SETTING_ROW
    };
    return rows;
}

const Row& RowOf(Setting key) {
    return Rows().at(std::size_t(key));
}

} // namespace

const std::vector<SettingInfo>& AllSettings() {
    static const std::vector<SettingInfo> infos = [] {
        std::vector<SettingInfo> out;
        for (const Row& row : Rows())
            out.push_back(row.info);
        return out;
    }();
    return infos;
}

const SettingInfo& Describe(Setting key) {
    return RowOf(key).info;
}

QString SettingName(Setting key) {
    return Describe(key).name;
}

QString SettingDefault(Setting key) {
    return RowOf(key).def();
}

const SettingRange& SettingRangeOf(Setting key) {
    return Describe(key).range;
}

int SettingDefaultNumber(Setting key) {
    return StrToInt(SettingDefault(key));
}

QString SettingsSection() {
    return QStringLiteral("Main");
}

QString ReadSetting(Setting key) {
    return ReadIniString(SettingsSection(), SettingName(key), SettingDefault(key));
}

int ReadIntegerSetting(Setting key) {
    Q_ASSERT(Describe(key).kind == SettingKind::Integer);
    return ReadIniInteger(SettingsSection(), SettingName(key), StrToInt(SettingDefault(key)));
}

bool ReadTruthSetting(Setting key) {
    const QString text = ReadSetting(key);
    if (Describe(key).kind == SettingKind::Truth)
        return StrToBool(text);
    // Only the start/stop state has ever been read leniently. For these keys
    // a hand-edited "true" or "1" has always meant unchecked, and a file
    // that says so keeps meaning it: no autorun entry is written or removed.
    Q_ASSERT(Describe(key).kind == SettingKind::ExactTruth);
    return text == QLatin1String("True");
}

ScreenChoice ReadScreenChoice(QString* problem) {
    problem->clear();
    const QString text = ReadSetting(Setting::CaptureScreens);
    // By the integer reading rule, with no default: a text that is no
    // number is as wrong as a number that names no choice.
    if (const auto choice = ScreenChoiceFromIndex(ReadIntegerText(text, -1)))
        return *choice;
    *problem = QStringLiteral("设置 %1 的值 \"%2\" 无效 (应为 0 主屏幕、1 所有屏幕或 2 "
                              "鼠标所在屏幕)，现截取主屏幕")
                   .arg(SettingName(Setting::CaptureScreens), text);
    return ScreenChoice::Primary;
}

namespace {

void TellBadValue(Setting key, const QString& text, QStringList* problems) {
    if (problems)
        *problems << QStringLiteral("设置 %1=%2 无效，已使用默认值 %3")
                         .arg(SettingName(key), text, SettingDefault(key));
}

} // namespace

int ReadNumberOrDefault(Setting key, QStringList* problems) {
    const SettingRange& range = SettingRangeOf(key);
    Q_ASSERT(range.Checked());
    const QString text = ReadSetting(key);
    int value = 0;
    // Blanks around a hand-edited number are no fault of the number.
    if (TryStrToInt(text.trimmed(), value) && range.Takes(value))
        return value;
    TellBadValue(key, text, problems);
    return SettingDefaultNumber(key);
}

bool ReadTruthOrDefault(Setting key, QStringList* problems) {
    Q_ASSERT(Describe(key).kind == SettingKind::Truth);
    const QString text = ReadSetting(key);
    try {
        return StrToBool(text);
    } catch (const EConvertError&) {
        TellBadValue(key, text, problems);
        return StrToBool(SettingDefault(key));
    }
}

bool StoreSetting(Setting key, const QString& value) {
    return WriteIniString(SettingsSection(), SettingName(key), value);
}

bool StoreSetting(Setting key, int value) {
    return WriteIniInteger(SettingsSection(), SettingName(key), value);
}

bool StoreTruthSetting(Setting key, bool value) {
    return StoreSetting(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}
