#include "app/HotkeyBook.h"

#include "common/AppError.h"
#include "desktop/HotkeyService.h"
#include "settings/Conversions.h"
#include "settings/IniHelper.h"

#include <utility>

namespace {

constexpr int kFirstKey = 3;
constexpr int kLastKey = 12;

int VkOf(int number) {
    return HotkeyService::VkF1 + number - 1;
}

} // namespace

HotkeyBook::HotkeyBook(HotkeyService* service, Store store)
    : m_service(service), m_store(std::move(store)) {}

HotkeyBook::Applied HotkeyBook::Apply(const QString& keyName, const QString& text,
                                      const QString& otherText) {
    const int n = StrToInt(text);
    Applied applied;
    if (m_service)
        applied.id = m_service->IdForName(keyName);

    if (n < kFirstKey || n > kLastKey) {
        applied.message = QStringLiteral("F 热键只能在 F3~F12 范围！");
        return applied;
    }
    // The texts decide, not the numbers: "03" beside "3" passes and both
    // fields mean F3. Deliberate, as the program has always done it: it is
    // the one way to give both actions one key (a press then shows or hides
    // the window and takes a shot), and a user who set that up keeps it.
    if (text == otherText) {
        applied.message = QStringLiteral("两个热键不能相同！");
        return applied;
    }

    try {
        if (!m_service)
            throw EHotKeyError(QStringLiteral("Ctrl+F%1 无法注册: 没有全局热键服务").arg(n));
        // The new combination first: when it is refused, the one this name
        // held stays in force and nothing is stored.
        const int before = Held(keyName);
        if (before != n) {
            m_service->Register(applied.id, HotkeyService::ModControl, VkOf(n));
            // Give the superseded combination back to the desktop; the service
            // keeps it while the other name still holds it.
            if (before != 0)
                m_service->Unregister(applied.id, HotkeyService::ModControl, VkOf(before));
            m_held.insert(keyName, n);
        }
        if (!m_store(keyName, QString::number(n)))
            throw EFileError(QStringLiteral("Unable to write to ") + ConfigFilePath());
        applied.message = QStringLiteral("全局热键设置成功！");
    } catch (const AppError& e) {
        // The message alone: the user has no use for the error's kind.
        applied.message = QStringLiteral("设置设置失败: ") + e.message();
    }
    return applied;
}

HotkeyBook::Press HotkeyBook::Pressed(int modifiers, int vk, const QString& showText,
                                      const QString& captureText) {
    // The fields are read at every press: they, not what is registered,
    // decide what a key does.
    const int show = StrToInt(showText);
    const int capture = StrToInt(captureText);
    Press press;
    if (modifiers != HotkeyService::ModControl)
        return press;
    if (vk < VkOf(kFirstKey) || vk > VkOf(kLastKey))
        return press;
    const int n = vk - HotkeyService::VkF1 + 1;
    press.toggleWindow = show == n;
    press.shoot = capture == n;
    return press;
}

QString HotkeyBook::Refused(int modifiers, int vk, const QString& reason) {
    if (modifiers == HotkeyService::ModControl) {
        const int n = vk - HotkeyService::VkF1 + 1;
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (it.value() == n)
                it = m_held.erase(it);
            else
                ++it;
        }
    }
    return QStringLiteral("设置设置失败: ") + reason;
}

void HotkeyBook::Release(const QString& keyName) {
    m_held.remove(keyName);
    if (m_service)
        m_service->UnregisterAll(m_service->IdForName(keyName));
}

QString HotkeyBook::ReservedNote() const {
    return m_service ? m_service->ReservedNote() : QString();
}
