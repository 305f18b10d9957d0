#pragma once

#include "desktop/HotkeyHolders.h"
#include "desktop/HotkeyService.h"

#include <QAbstractNativeEventFilter>

#include <windows.h>

#include <map>

// Global hotkeys with RegisterHotKey on a hidden window of ours, each under
// the global atom of its name as id. WM_HOTKEY is posted to the thread that
// owns the window, the user-interface thread, and read from Qt's event loop
// through a native event filter.
// Relies on RegisterHotKey failing with ERROR_HOTKEY_ALREADY_REGISTERED when
// another program holds the combination.
class Win32HotkeyService final : public HotkeyService, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit Win32HotkeyService(QObject* parent = nullptr);
    ~Win32HotkeyService() override;

    quint16 IdForName(const QString& name) override;
    void Register(quint16 id, int modifiers, int vk) override;
    void Unregister(quint16 id, int modifiers, int vk) override;
    void UnregisterAll(quint16 id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    using Combo = HotkeyHolders::Combo;

    HWND Window();
    void Release(const Combo& combo);

    HWND m_window = nullptr;
    std::map<QString, ATOM> m_atoms;
    HotkeyHolders m_holders;
    // Each combination is registered under the id that took it first.
    std::map<Combo, quint16> m_registered;
};
