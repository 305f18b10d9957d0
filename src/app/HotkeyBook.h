#pragma once

#include <QHash>
#include <QString>

#include <functional>

class HotkeyService;

// The two global hotkeys' bookkeeping: which function key each name (the
// settings key, "HotKeyShow" or "HotKeyCapture") holds, applying a field's
// number, what a press asks for, and the words for the message panel.
// Combinations are Ctrl with F3 .. F12.
class HotkeyBook final {
public:
    // Stores a name's applied number; false when the write was refused.
    using Store = std::function<bool(const QString& keyName, const QString& number)>;

    // The outcome of Apply: the id the name registers under (0 without a
    // service) and the message panel's text.
    struct Applied {
        quint16 id = 0;
        QString message;
    };
    // What a press asks for; both when both fields name the key.
    struct Press {
        bool toggleWindow = false;
        bool shoot = false;
    };

    // `service` may be null (no desktop service: every apply fails, with a
    // message) and outlives the book.
    HotkeyBook(HotkeyService* service, Store store);
    HotkeyBook(const HotkeyBook&) = delete;
    HotkeyBook& operator=(const HotkeyBook&) = delete;

    // Applies the number in `text` to `keyName`, its field beside the other
    // field's `otherText`. Throws the integer conversion error when `text` is
    // no number; refusals and failures are told in the message.
    Applied Apply(const QString& keyName, const QString& text, const QString& otherText);
    // A press of `modifiers` + `vk`, matched against the fields' texts as they
    // are now. Throws the integer conversion error when either is no number.
    static Press Pressed(int modifiers, int vk, const QString& showText,
                         const QString& captureText);
    // The desktop refused a combination, or took one back: it is no longer
    // held, so applying a field again retries it. Returns the message.
    QString Refused(int modifiers, int vk, const QString& reason);
    // Gives back every combination `keyName` holds.
    void Release(const QString& keyName);

    // The function key `keyName` holds now; 0 for none.
    int Held(const QString& keyName) const { return m_held.value(keyName); }
    // What the desktop keeps for itself; empty when nothing.
    QString ReservedNote() const;

private:
    HotkeyService* m_service;
    Store m_store;
    QHash<QString, int> m_held;
};
