#pragma once

#include "common/ScreenChoice.h"

#include <QLatin1String>
#include <QString>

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
// absent; an expression giving a QString), first start. The keys a first
// start writes come in the order it writes them, the hotkeys last: they are
// stored by their application at the end of start-up, not while loading.
// A new key is one line at the end, LeavesAbsent.
// clang-format off
#define SNAPVANE_SETTINGS(KEY)                                          \
    KEY(RootSavePath,  Text,        DefaultRootSavePath(), Writes)       \
    KEY(AutoCapture,   Truth,       "True",                LeavesAbsent) \
    KEY(Interval,      IntegerText, "15",                  Writes)       \
    KEY(PicType,       Integer,     "0",                   LeavesAbsent) \
    KEY(PicQuality,    IntegerText, "90",                  Writes)       \
    KEY(MarkPreText,   Text,        "",                    Writes)       \
    KEY(MarkDate,      Integer,     "1",                   LeavesAbsent) \
    KEY(MarkTime,      Integer,     "1",                   LeavesAbsent) \
    KEY(MarkSufText,   Text,        "",                    Writes)       \
    KEY(MarkName,      Text,        "宋体",                LeavesAbsent) \
    KEY(MarkStyle,     Style,       "",                    LeavesAbsent) \
    KEY(MarkSize,      Integer,     "18",                  LeavesAbsent) \
    KEY(MarkColor,     Colour,      "clRed",               LeavesAbsent) \
    KEY(MarkPosition,  Integer,     "0",                   LeavesAbsent) \
    KEY(MarkHorPix,    IntegerText, "0",                   LeavesAbsent) \
    KEY(MarkVerPix,    IntegerText, "0",                   LeavesAbsent) \
    KEY(SysAutorun,    ExactTruth,  "True",                Writes)       \
    KEY(IncludeCur,    ExactTruth,  "True",                Writes)       \
    KEY(HotKeyShow,    IntegerText, "3",                   Writes)       \
    KEY(HotKeyCapture, IntegerText, "4",                   Writes)       \
    KEY(CaptureScreens, Integer,    "0",                   LeavesAbsent) \
    KEY(KeepDays,      Integer,     "0",                   LeavesAbsent) \
    KEY(MaxStorageGB,  Integer,     "0",                   LeavesAbsent) \
    KEY(MinFreeMB,     Integer,     "0",                   LeavesAbsent) \
    KEY(SkipUnchanged, Truth,       "False",               LeavesAbsent) \
    KEY(KeepEveryMinutes, Integer,  "10",                  LeavesAbsent) \
    KEY(PauseWhenLocked,  Truth,       "False",            LeavesAbsent) \
    KEY(PauseIdleMinutes, IntegerText, "0",                LeavesAbsent) \
    KEY(ExcludeWindows,   Text,        "",                 LeavesAbsent)
// clang-format on

enum class Setting {
#define SNAPVANE_SETTING_ID(name, kind, def, firstStart) name,
    SNAPVANE_SETTINGS(SNAPVANE_SETTING_ID)
#undef SNAPVANE_SETTING_ID
};

struct SettingInfo {
    Setting key;
    QLatin1String name;
    SettingKind kind;
    FirstStart firstStart;
};

// Every key's row, in the table's order.
const std::vector<SettingInfo>& AllSettings();
const SettingInfo& Describe(Setting key);
// The key's name in the file.
QString SettingName(Setting key);
// What a read of the key yields while it is absent.
QString SettingDefault(Setting key);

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
// Reads of keys whose bad text must not stop start-up: a text the key's kind
// cannot read, or a number outside [min, max], yields the key's default, and
// `problem` says for the user which key held what (else it is left empty).
bool ReadTruthSettingOrDefault(Setting key, QString& problem);
int ReadNumberSettingOrDefault(Setting key, int min, int max, QString& problem);
// True once written; false when the platform refused the write.
bool StoreSetting(Setting key, const QString& value);
bool StoreSetting(Setting key, int value);
