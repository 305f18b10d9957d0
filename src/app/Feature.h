#pragma once

#include "app/ShotCheck.h"
#include "settings/Settings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class FocusedWindow;
class QLineEdit;
class QWidget;
class SessionState;
class UpDown;

// What the main window lends a feature: the tabs it builds on, the status
// bar, the error guard, and the ways of the window's own numeric edits. A
// feature keeps its own copy.
struct FeatureHost {
    // A tab a feature adds its rows to, and the control its rows follow in
    // the keyboard order (null: the tab is the feature's alone).
    struct Tab {
        QWidget* sheet = nullptr;
        QWidget* lastControl = nullptr;
    };
    Tab savePath; // "保存目录"
    Tab quality;  // "图片质量"
    Tab privacy;  // "隐私保护"
    // The main window: where it lies on the screen, whether it shows.
    QWidget* window = nullptr;
    // What the desktop tells of the session and of the window in front;
    // either may be null.
    SessionState* session = nullptr;
    FocusedWindow* focus = nullptr;

    // The status bar's message: replace it, read it.
    std::function<void(const QString&)> say;
    std::function<QString()> message;
    // Runs a way in from Qt: an error shows the error box.
    std::function<void(const std::function<void()>&)> guard;
    // Tells on the status bar that a setting could not be stored (`stored`
    // false); the result of every store goes through it.
    std::function<void(bool stored)> stored;
    // Makes `edit` one of the window's numeric edits: digits only, its
    // up-down `steps` writing it, and `changed` run (guarded) after each
    // change the user or a step makes.
    std::function<void(QLineEdit* edit, UpDown* steps, std::function<void()> changed)> numberEdit;
    // A feature's hold on the schedule began or ended: the numeral shows it.
    std::function<void()> holdChanged;
    // The free bytes of the file system holding a path; null: the system's.
    std::function<std::optional<quint64>(const QString& path)> freeSpace;
    // The root folder in use, and the picture types the program writes.
    std::function<QString()> rootPath;
    QStringList picTypes;
};

// A capability added to the window as one unit: it builds its controls on
// the host's tabs when made, reads its own keys (telling what was wrong),
// starts and stops, and takes part in every shot's path as a ShotCheck. The
// window holds a list of them and knows none by name.
class Feature : public QObject, public ShotCheck {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Feature() override;

    // Reads its keys into its controls, during start-up. A bad value is
    // told and its default used; nothing is stored.
    virtual void Load() = 0;
    // After every feature loaded: its work begins.
    virtual void Start() {}
    // Start-up has said what it says: problems kept for now are told.
    virtual void StartupSaid() {}
    // The window closes.
    virtual void Stop() {}
    // The root folder changed (FeatureHost::rootPath).
    virtual void RootChanged() {}
    // Whether the feature holds the running schedule back now (a pause):
    // the numeral shows a dash and the screen is not read ahead.
    virtual bool HoldsSchedule() const { return false; }
};
