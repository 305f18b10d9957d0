#pragma once

#include "desktop/HotkeyService.h"

#include <QHash>

// The hotkeys of a desktop that lets no program take a key combination:
// every Register is refused, saying so.
class NoHotkeyService final : public HotkeyService {
    Q_OBJECT
public:
    using HotkeyService::HotkeyService;
    quint16 IdForName(const QString& name) override;
    void Register(quint16 id, int modifiers, int vk) override;
    void Unregister(quint16, int, int) override {}
    void UnregisterAll(quint16) override {}

private:
    QHash<QString, quint16> m_ids;
};
