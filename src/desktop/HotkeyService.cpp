#include "desktop/HotkeyService.h"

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
