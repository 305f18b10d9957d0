#pragma once

#include "capture/MarkFont.h"

#include <QString>
#include <optional>

class QWidget;

// The modal dialogs the main window opens. Tests put answers of their own.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // The chosen colour, or nothing when cancelled.
    virtual std::optional<TColor> PickColor(QWidget* owner, TColor initial) = 0;
    // The chosen font (face, styles, size, colour), or nothing when cancelled.
    virtual std::optional<MarkFont> PickFont(QWidget* owner, const MarkFont& initial) = 0;
    // A folder's full path, or the empty text when cancelled.
    virtual QString PickFolder(QWidget* owner, const QString& title) = 0;
    // A yes/no question; true for Yes.
    virtual bool Confirm(QWidget* owner, const QString& title, const QString& text) = 0;
};

// The real dialogs.
class QtDialogProvider final : public DialogProvider {
public:
    std::optional<TColor> PickColor(QWidget* owner, TColor initial) override;
    std::optional<MarkFont> PickFont(QWidget* owner, const MarkFont& initial) override;
    QString PickFolder(QWidget* owner, const QString& title) override;
    bool Confirm(QWidget* owner, const QString& title, const QString& text) override;
};
