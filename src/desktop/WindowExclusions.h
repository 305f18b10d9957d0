#pragma once

#include "desktop/FocusedWindow.h"

#include <QString>
#include <QStringList>

// The user's list of windows that must never be in a picture: each entry a
// word of a window's title or a program's name, matched without case.
class WindowExclusions final {
public:
    WindowExclusions() = default;
    // One entry a line (or joined by '|', as the settings keep them); blank
    // entries and surrounding spaces are dropped.
    explicit WindowExclusions(const QStringList& entries);
    static WindowExclusions FromSetting(const QString& joined);

    bool Empty() const { return m_entries.isEmpty(); }
    const QStringList& Entries() const { return m_entries; }
    // The entry the window matches, empty when none does.
    QString Match(const WindowIdentity& window) const;

    enum class Verdict { Allowed, Excluded, Unknown };
    struct Decision {
        Verdict verdict = Verdict::Allowed;
        // The entry that matched, or why the front window is not known.
        QString detail;
    };
    // Whether a picture may be taken with this answer in front. An empty list
    // allows everything; otherwise a window the desktop cannot name is
    // refused (when in doubt, no picture).
    Decision Judge(const FocusAnswer& answer) const;
    // The same, asking `focus` only when the list is not empty.
    Decision Judge(FocusedWindow& focus) const;

private:
    QStringList m_entries;
};
