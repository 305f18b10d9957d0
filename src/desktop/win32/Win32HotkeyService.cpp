#include "desktop/win32/Win32HotkeyService.h"

#include "common/AppError.h"
#include "desktop/win32/Win32HiddenWindow.h"

#include <QCoreApplication>

namespace {

constexpr int kModMask = HotkeyService::ModControl | HotkeyService::ModShift |
                         HotkeyService::ModAlt | HotkeyService::ModWin;

const wchar_t kWindowClass[] = L"Snapvane.Hotkeys";

} // namespace

Win32HotkeyService::Win32HotkeyService(QObject* parent) : HotkeyService(parent) {}

Win32HotkeyService::~Win32HotkeyService() {
    while (!m_registered.empty())
        Release(m_registered.begin()->first);
    if (m_window) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        DestroyWindow(m_window);
    }
    for (const auto& atom : m_atoms)
        GlobalDeleteAtom(atom.second);
}

HWND Win32HotkeyService::Window() {
    if (m_window)
        return m_window;
    m_window = CreateHiddenWindow(kWindowClass, HiddenWindowKind::MessageOnly);
    if (!m_window)
        throw EHotKeyError(QStringLiteral("无法创建热键窗口 (错误 %1)").arg(GetLastError()));
    QCoreApplication::instance()->installNativeEventFilter(this);
    return m_window;
}

quint16 Win32HotkeyService::IdForName(const QString& name) {
    const auto found = m_atoms.find(name);
    if (found != m_atoms.end())
        return found->second;
    const ATOM atom = GlobalAddAtomW(name.toStdWString().c_str());
    if (!atom)
        throw EHotKeyError(QStringLiteral("无法添加全局原子 %1").arg(name));
    m_atoms.emplace(name, atom);
    return atom;
}

void Win32HotkeyService::Register(quint16 id, int modifiers, int vk) {
    const Combo combo{modifiers & kModMask, vk};
    if (m_registered.count(combo)) {
        m_holders.Add(id, combo);
        return;
    }
    const QString name = HotkeyService::ComboName(combo.first, vk);
    if (vk < VkF1 || vk > VkF12)
        throw EHotKeyError(QStringLiteral("%1 无法注册: 只支持功能键 F1~F12").arg(name));
    if (!RegisterHotKey(Window(), id, UINT(combo.first), UINT(vk))) {
        const DWORD error = GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED)
            throw EHotKeyError(QStringLiteral("%1 已被其他程序占用").arg(name));
        throw EHotKeyError(QStringLiteral("%1 无法注册 (错误 %2)").arg(name).arg(error));
    }
    m_registered.emplace(combo, id);
    m_holders.Add(id, combo);
}

void Win32HotkeyService::Unregister(quint16 id, int modifiers, int vk) {
    const Combo combo{modifiers & kModMask, vk};
    if (m_holders.Remove(id, combo))
        Release(combo);
}

void Win32HotkeyService::UnregisterAll(quint16 id) {
    for (const Combo& combo : m_holders.RemoveAll(id))
        Release(combo);
}

void Win32HotkeyService::Release(const Combo& combo) {
    const auto found = m_registered.find(combo);
    if (found == m_registered.end())
        return;
    UnregisterHotKey(m_window, found->second);
    m_registered.erase(found);
}

bool Win32HotkeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY || msg->hwnd != m_window)
        return false;
    // The low word: MOD_* bits, which are ours; the high word: the key.
    const int modifiers = int(LOWORD(msg->lParam)) & kModMask;
    const int vk = int(HIWORD(msg->lParam));
    // Delivered from the event loop, not from inside Qt's event handling:
    // the receiver may open a modal box.
    QMetaObject::invokeMethod(
        this, [this, modifiers, vk] { emit Pressed(modifiers, vk); }, Qt::QueuedConnection);
    return true;
}
