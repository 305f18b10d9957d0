#include "desktop/WindowExclusions.h"

WindowExclusions::WindowExclusions(const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            m_entries.append(trimmed);
    }
}

WindowExclusions WindowExclusions::FromSetting(const QString& joined) {
    return WindowExclusions(joined.split(QLatin1Char('|')));
}

QString WindowExclusions::Match(const WindowIdentity& window) const {
    for (const QString& entry : m_entries) {
        if (window.title.contains(entry, Qt::CaseInsensitive))
            return entry;
        for (const QString& program : window.programs) {
            if (program.contains(entry, Qt::CaseInsensitive))
                return entry;
        }
    }
    return {};
}

WindowExclusions::Decision WindowExclusions::Judge(const FocusAnswer& answer) const {
    if (m_entries.isEmpty())
        return {};
    if (!answer.known)
        return {Verdict::Unknown, answer.reason};
    if (answer.none)
        return {};
    const QString entry = Match(answer.window);
    if (entry.isEmpty())
        return {};
    return {Verdict::Excluded, entry};
}

WindowExclusions::Decision WindowExclusions::Judge(FocusedWindow& focus) const {
    if (m_entries.isEmpty())
        return {};
    return Judge(focus.Current());
}
