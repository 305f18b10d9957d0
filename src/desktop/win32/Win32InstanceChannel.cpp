#include "desktop/win32/Win32InstanceChannel.h"

#include "desktop/win32/Win32HiddenWindow.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMetaObject>

namespace {

// The command travels in the message number; nothing else is read from it.
constexpr UINT kCommandBase = WM_APP + 0x53;

std::wstring NameFor(const QString& settingsPath) {
    // Case does not tell two paths apart on Windows.
    const QString path = QFileInfo(settingsPath).absoluteFilePath().toLower();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1);
    return (QStringLiteral("Snapvane.Instance.") + QString::fromLatin1(hash.toHex()))
        .toStdWString();
}

} // namespace

std::unique_ptr<InstanceChannel> CreateInstanceChannel(const QString& settingsPath) {
    return std::make_unique<Win32InstanceChannel>(settingsPath);
}

Win32InstanceChannel::Win32InstanceChannel(const QString& settingsPath)
    : m_path(QFileInfo(settingsPath).absoluteFilePath()), m_name(NameFor(settingsPath)) {}

Win32InstanceChannel::~Win32InstanceChannel() {
    if (m_window) {
        DestroyWindow(m_window);
        UnregisterClassW(m_name.c_str(), GetModuleHandleW(nullptr));
    }
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool Win32InstanceChannel::Claim() {
    if (m_mutex)
        return true;
    // "Local\": the log-on session; another user runs an instance of their own.
    const std::wstring name = L"Local\\" + m_name;
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex)
        return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_mutex = mutex;
    return true;
}

void Win32InstanceChannel::Listen() {
    if (m_window || !m_mutex)
        return;
    // Top-level, so that FindWindowW of another process sees it.
    m_window = CreateHiddenWindow(m_name.c_str(), HiddenWindowKind::TopLevel,
                                  &Win32InstanceChannel::WindowProc);
    if (m_window)
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

QString Win32InstanceChannel::Send(Command command) {
    const HWND window = FindWindowW(m_name.c_str(), nullptr);
    if (!window)
        return QStringLiteral("没有使用设置文件 %1 的运行实例").arg(m_path);
    // The running instance may bring itself to the front.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    AllowSetForegroundWindow(pid);
    if (!PostMessageW(window, kCommandBase + UINT(command), 0, 0))
        return QStringLiteral("无法联系运行中的实例");
    return {};
}

LRESULT CALLBACK Win32InstanceChannel::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    auto* self = reinterpret_cast<Win32InstanceChannel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message >= kCommandBase && message <= kCommandBase + UINT(Command::Toggle)) {
        const auto command = Command(message - kCommandBase);
        // From the event loop, not from inside the window procedure: the
        // receiver may open a modal box.
        QMetaObject::invokeMethod(
            self, [self, command] { emit self->Received(command); }, Qt::QueuedConnection);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
