#include "desktop/HotkeyService.h"

#include "common/AppError.h"

QString HotkeyService::ComboName(int modifiers, int vk) {
    QString name;
    if (modifiers & ModControl)
        name += QLatin1String("Ctrl+");
    if (modifiers & ModShift)
        name += QLatin1String("Shift+");
    if (modifiers & ModAlt)
        name += QLatin1String("Alt+");
    if (modifiers & ModWin)
        name += QLatin1String("Win+");
    if (vk >= VkF1 && vk <= VkF12)
        return name + QStringLiteral("F%1").arg(vk - VkF1 + 1);
    return name + QStringLiteral("0x%1").arg(vk, 2, 16, QLatin1Char('0'));
}

quint16 HotkeyService::IdForName(const QString& name) {
    const auto found = m_ids.find(name);
    if (found != m_ids.end())
        return found->second;
    if (m_ids.size() >= 0xFFFF)
        throw EHotKeyError(QStringLiteral("热键编号已用完"));
    const auto id = static_cast<quint16>(m_ids.size() + 1);
    m_ids.emplace(name, id);
    return id;
}
