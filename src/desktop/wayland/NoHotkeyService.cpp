#include "desktop/wayland/NoHotkeyService.h"

#include "common/AppError.h"

quint16 NoHotkeyService::IdForName(const QString& name) {
    const auto found = m_ids.constFind(name);
    if (found != m_ids.cend())
        return *found;
    const auto id = static_cast<quint16>(m_ids.size() + 1);
    m_ids.insert(name, id);
    return id;
}

void NoHotkeyService::Register(quint16, int, int vk) {
    throw EHotKeyError(
        QStringLiteral("Ctrl+F%1 无法注册: 此桌面不允许程序设置全局热键").arg(vk - VkF1 + 1));
}
