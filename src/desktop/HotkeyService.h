#pragma once

#include <QObject>
#include <QString>

#include <map>

// System-wide key combinations. Modifiers and key codes follow the values the
// main window expects: MOD_CONTROL is 2, F1 is 0x70 .. F12 is 0x7B.
class HotkeyService : public QObject {
    Q_OBJECT
public:
    static constexpr int ModControl = 2;
    static constexpr int ModShift = 4;
    static constexpr int ModAlt = 1;
    static constexpr int ModWin = 8;
    static constexpr int VkF1 = 0x70;

    static constexpr int VkF12 = VkF1 + 11;

    // "Ctrl+F4" and the like, as the user reads a combination.
    static QString ComboName(int modifiers, int vk);

    using QObject::QObject;
    ~HotkeyService() override = default;

    // An id that is the same for the same name and differs between names:
    // 1, 2, ... in the order names are first asked for. Throws EHotKeyError
    // when the ids run out.
    virtual quint16 IdForName(const QString& name);
    // Takes Ctrl-style combination (modifiers, vk) for `id`. Throws EHotKeyError,
    // naming the combination, when another program holds it.
    virtual void Register(quint16 id, int modifiers, int vk) = 0;
    // Releases one combination taken for `id`; a combination still taken
    // under another id stays held.
    virtual void Unregister(quint16 id, int modifiers, int vk) = 0;
    // Releases every combination taken for `id`.
    virtual void UnregisterAll(quint16 id) = 0;
    // A sentence about combinations the desktop keeps for itself and never
    // passes on; empty when there are none to tell.
    virtual QString ReservedNote() const { return {}; }

signals:
    // One press of a held combination, on the user-interface thread.
    void Pressed(int modifiers, int vk);
    // The desktop refused a combination after Register returned, or took one
    // back later; `reason` is in words for the user.
    void Refused(int modifiers, int vk, const QString& reason);
    // The desktop is asking the user whether to bind the combinations (a
    // dialog of its own); `what` tells the user what to answer there.
    void Asking(const QString& what);

private:
    std::map<QString, quint16> m_ids;
};
