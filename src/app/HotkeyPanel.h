#pragma once

#include "settings/Settings.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class HotkeyBook;
class HotkeyService;
class QLineEdit;
class QWidget;
struct TfrmMainUi;

// The hotkey fields of the main window ("显示/隐藏" and "截屏"): applying a
// field's number, what a press does (show or hide the window, take a shot),
// the desktop's refusals and the note on what it keeps for itself. The
// window holds one; the fields are the window's controls, and the book
// (HotkeyBook) keeps what is held.
class HotkeyPanel final {
public:
    // What the panel works with; everything outlives it.
    struct Links {
        const TfrmMainUi* ui = nullptr;
        // May be null: every apply then fails, with a message.
        HotkeyService* service = nullptr;
        // The window a press shows or hides.
        QWidget* window = nullptr;
        // The status bar's message.
        std::function<void(const QString&)> say;
        // A user's shot stamped now.
        std::function<void()> shootNow;
    };

    explicit HotkeyPanel(Links links);
    ~HotkeyPanel();
    HotkeyPanel(const HotkeyPanel&) = delete;
    HotkeyPanel& operator=(const HotkeyPanel&) = delete;

    // ---- handlers ----
    void edtHotKeyShowChange();
    void edtHotKeyCaptureChange();
    // A press of a held combination.
    void WMHotKey(int modifiers, int vk);
    // The desktop refused a combination, or took one back.
    void HotKeyRefused(int modifiers, int vk, const QString& reason);

    // Shows what the desktop says of the combinations it keeps.
    void ShowHotKeyNote();
    // Hides a shown window (a minimised one too); brings a hidden one back.
    void ToggleWindow();
    // Gives back everything held, not only the key applied last.
    void ReleaseAll();
    // The id of the hotkey applied last.
    quint16 HotKeyId() const { return m_id; }

private:
    void Apply(Setting key, QLineEdit* edit, QLineEdit* otherEdit);

    Links m_links;
    std::unique_ptr<HotkeyBook> m_book;
    quint16 m_id = 0;
};
