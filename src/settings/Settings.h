#pragma once

#include "common/ScreenChoice.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <vector>

// Every key of "Config.ini", with its default and its kind. Code reads and
// stores a setting by its key here, never by a name of its own.

// How a value is stored, and how loading reads it back.
enum class SettingKind {
    Text,        // any text, stored and read back unchanged
    IntegerText, // an edit's text; loading converts it by the strict integer rule
    Integer,     // a number in decimal; read by the integer reading rule
    Truth,       // "True" or "False"; read by the lenient truth rule
    ExactTruth,  // "True" or "False"; only exactly "True" reads as true
    Colour,      // a colour name, "$" and eight hex digits, or a decimal number
    Style,       // one font style name, or the empty text
};

// Whether a first start (no file yet) writes the key: loading sets off a
// handler that stores it, or the hotkeys are applied. Every other key stays
// absent until the user changes it.
enum class FirstStart { Writes, LeavesAbsent };

// The table: name, kind, default (what a read yields while the key is
// absent; an expression giving a QString), first start, and for a number
// that is checked when read: the lowest and highest value it takes and, where
// 0 turns its option off, the number its row shows while off (else 0). A key
// with 0, 0, 0 there is read by its kind's own rule. The keys a first start
// writes come in the order it writes them, the hotkeys last: they are stored
// by their application at the end of start-up, not while loading. A new key
// is one line at the end, LeavesAbsent.
// clang-format off
#define SNAPVANE_SETTINGS(KEY)                                                               \
    KEY(RootSavePath,     Text,        DefaultRootSavePath(), Writes,       0, 0, 0)         \
    KEY(AutoCapture,      Truth,       "True",                LeavesAbsent, 0, 0, 0)         \
    KEY(Interval,         IntegerText, "15",                  Writes,       0, 0, 0)         \
    KEY(PicType,          Integer,     "0",                   LeavesAbsent, 0, 0, 0)         \
    KEY(PicQuality,       IntegerText, "90",                  Writes,       0, 0, 0)         \
    KEY(MarkPreText,      Text,        "",                    Writes,       0, 0, 0)         \
    KEY(MarkDate,         Integer,     "1",                   LeavesAbsent, 0, 0, 0)         \
    KEY(MarkTime,         Integer,     "1",                   LeavesAbsent, 0, 0, 0)         \
    KEY(MarkSufText,      Text,        "",                    Writes,       0, 0, 0)         \
    KEY(MarkName,         Text,        "宋体",                LeavesAbsent, 0, 0, 0)         \
    KEY(MarkStyle,        Style,       "",                    LeavesAbsent, 0, 0, 0)         \
    KEY(MarkSize,         Integer,     "18",                  LeavesAbsent, 0, 0, 0)         \
    KEY(MarkColor,        Colour,      "clRed",               LeavesAbsent, 0, 0, 0)         \
    KEY(MarkPosition,     Integer,     "0",                   LeavesAbsent, 0, 0, 0)         \
    KEY(MarkHorPix,       IntegerText, "0",                   LeavesAbsent, 0, 0, 0)         \
    KEY(MarkVerPix,       IntegerText, "0",                   LeavesAbsent, 0, 0, 0)         \
    KEY(SysAutorun,       ExactTruth,  "True",                Writes,       0, 0, 0)         \
    KEY(IncludeCur,       ExactTruth,  "True",                Writes,       0, 0, 0)         \
    KEY(HotKeyShow,       IntegerText, "3",                   Writes,       0, 0, 0)         \
    KEY(HotKeyCapture,    IntegerText, "4",                   Writes,       0, 0, 0)         \
    KEY(CaptureScreens,   Integer,     "0",                   LeavesAbsent, 0, 0, 0)         \
    KEY(KeepDays,         Integer,     "0",                   LeavesAbsent, 1, 3650, 30)     \
    KEY(MaxStorageGB,     Integer,     "0",                   LeavesAbsent, 1, 100000, 50)   \
    KEY(MinFreeMB,        Integer,     "0",                   LeavesAbsent, 1, 1048576, 500) \
    KEY(SkipUnchanged,    Truth,       "False",               LeavesAbsent, 0, 0, 0)         \
    KEY(KeepEveryMinutes, Integer,     "10",                  LeavesAbsent, 1, 1440, 0)      \
    KEY(PauseWhenLocked,  Truth,       "False",               LeavesAbsent, 0, 0, 0)         \
    KEY(PauseIdleMinutes, IntegerText, "0",                   LeavesAbsent, 1, 1440, 10)     \
    KEY(ExcludeWindows,   Text,        "",                    LeavesAbsent, 0, 0, 0)
// clang-format on

enum class Setting {
#define SNAPVANE_SETTING_ID(name, kind, def, firstStart, low, high, offShows) name,
    SNAPVANE_SETTINGS(SNAPVANE_SETTING_ID)
#undef SNAPVANE_SETTING_ID
};

// The values a checked number takes. `offShows` > 0: 0 is a value too, and
// turns the option off; its row then shows `offShows`.
struct SettingRange {
    int low = 0;
    int high = 0;
    int offShows = 0;
    bool Checked() const { return low != 0 || high != 0; }
    bool ZeroIsOff() const { return offShows > 0; }
    bool Takes(int value) const {
        return (ZeroIsOff() && value == 0) || (value >= low && value <= high);
    }
};

struct SettingInfo {
    Setting key;
    QLatin1String name;
    SettingKind kind;
    FirstStart firstStart;
    SettingRange range;
};

// Every key's row, in the table's order.
const std::vector<SettingInfo>& AllSettings();
const SettingInfo& Describe(Setting key);
// The key's name in the file.
QString SettingName(Setting key);
// What a read of the key yields while it is absent.
QString SettingDefault(Setting key);
// The range of a checked number (Checked() false for every other key).
const SettingRange& SettingRangeOf(Setting key);
// The default of a number key, as a number.
int SettingDefaultNumber(Setting key);

// The section that holds every key.
QString SettingsSection();

// Reads and stores, in the settings file (IniHelper's rules and failure
// results).
QString ReadSetting(Setting key);
// A key of kind Integer, by the integer reading rule.
int ReadIntegerSetting(Setting key);
// A key of kind Truth throws EConvertError when its text is no truth value.
bool ReadTruthSetting(Setting key);
// Which screens a shot photographs. A stored value that names no choice
// gives the primary screen, and `problem` says so in words for the user;
// otherwise it is left empty.
ScreenChoice ReadScreenChoice(QString* problem);
// The one reader of keys whose bad text must not stop start-up: a checked
// number, or a truth value. A text the key's kind cannot read, or a number
// its range does not take, yields the key's default, and a line naming the
// key and what it held is added to `problems` (when given).
int ReadNumberOrDefault(Setting key, QStringList* problems = nullptr);
bool ReadTruthOrDefault(Setting key, QStringList* problems = nullptr);
// True once written; false when the platform refused the write.
bool StoreSetting(Setting key, const QString& value);
bool StoreSetting(Setting key, int value);
// A truth value, as "True" or "False": the one way every switch is stored.
bool StoreTruthSetting(Setting key, bool value);
