#include "desktop/wayland/GlobalShortcutsPortal.h"

#include "common/AppError.h"
#include "desktop/wayland/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcessEnvironment>

#include <algorithm>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
// A bind answered later than this waits for the user (GNOME's question).
constexpr int kAskingAfterMs = 2000;
// Fixed: KDE files the bound shortcuts under this name.
const QString kSessionToken = QStringLiteral("snapvane");

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)
Q_DECLARE_METATYPE(PortalShortcutList)

namespace {

bool IsFunctionKey(int vk) {
    return vk >= HotkeyService::VkF1 && vk < HotkeyService::VkF1 + 12;
}

} // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, QObject* parent)
    : HotkeyService(parent), m_bus(std::move(bus)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
    const QString desktop =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const QStringList desktops = desktop.split(QLatin1Char(':'));
    m_kde = desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
    m_gnome = desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
    // Changes made together (the settings at start-up) make one session.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &GlobalShortcutsPortal::CreateSession);
    m_asking.setSingleShot(true);
    m_asking.setInterval(kAskingAfterMs);
    connect(&m_asking, &QTimer::timeout, this, [this] {
        emit Asking(m_gnome ? QStringLiteral("GNOME 正在询问是否为本程序添加全局快捷键: 请在弹出的"
                                             "“添加键盘快捷键” (Add Keyboard Shortcuts) 窗口里点"
                                             "“添加” (Add)；回答之前热键不起作用")
                            : QStringLiteral("桌面正在询问是否允许本程序的全局快捷键: "
                                             "请在弹出的窗口里确认；回答之前热键不起作用"));
    });
    m_bus.connect(PortalRequest::kService, PortalRequest::kPath, kInterface,
                  QStringLiteral("Activated"), this, SLOT(OnActivated(QDBusMessage)));
    // A portal that ends (a crash, a restart) takes its sessions with it.
    m_portalWatcher.setConnection(m_bus);
    m_portalWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    m_portalWatcher.addWatchedService(PortalRequest::kService);
    connect(&m_portalWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        Lost(QStringLiteral("全局快捷键门户已退出，热键不再有效；重新设置热键即可再次注册"));
    });
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
    m_bus.disconnect(PortalRequest::kService, PortalRequest::kPath, kInterface,
                     QStringLiteral("Activated"), this, SLOT(OnActivated(QDBusMessage)));
    CloseSession();
}

QString GlobalShortcutsPortal::ShortcutId(int modifiers, int vk) {
    return QStringLiteral("snapvane-%1-%2").arg(modifiers).arg(vk);
}

QString GlobalShortcutsPortal::Trigger(int modifiers, int vk) {
    // The portal's shortcut notation: modifiers in capitals, then the key.
    QString trigger;
    if (modifiers & ModControl)
        trigger += QStringLiteral("CTRL+");
    if (modifiers & ModShift)
        trigger += QStringLiteral("SHIFT+");
    if (modifiers & ModAlt)
        trigger += QStringLiteral("ALT+");
    if (modifiers & ModWin)
        trigger += QStringLiteral("LOGO+");
    return trigger + QStringLiteral("F%1").arg(vk - VkF1 + 1);
}

QString GlobalShortcutsPortal::CommandsAdvice() {
    return QStringLiteral("请在桌面的键盘设置里为命令 snapvane --shot (截屏) 和 "
                          "snapvane --toggle (显示或隐藏主窗口) 设置快捷键");
}

QString GlobalShortcutsPortal::MissingReason() {
    return QStringLiteral("此桌面不提供全局快捷键门户 (GlobalShortcuts)。") + CommandsAdvice();
}

void GlobalShortcutsPortal::Identify(const QString& appId) {
    if (appId.isEmpty())
        return;
    m_identifying = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath,
                                       kRegistryInterface, QStringLiteral("Register"));
    call << appId << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                m_identifying = false;
                // A portal without the registry knows no names at all; one
                // that has it and refuses ours lacks our desktop entry.
                const QDBusError error = answered->error();
                if (error.isValid() && error.type() != QDBusError::UnknownMethod &&
                    error.type() != QDBusError::UnknownInterface &&
                    error.type() != QDBusError::UnknownObject)
                    m_nameless = error.message();
                Changed();
            });
}

void GlobalShortcutsPortal::Register(quint16 id, int modifiers, int vk) {
    if (!IsFunctionKey(vk))
        throw EHotKeyError(QStringLiteral("%1 无法注册: 只支持功能键 F1~F12")
                               .arg(HotkeyService::ComboName(modifiers, vk)));
    if (m_missing)
        throw EHotKeyError(QStringLiteral("%1 无法注册: %2")
                               .arg(HotkeyService::ComboName(modifiers, vk), MissingReason()));
    m_holders.Add(id, Combo{modifiers, vk});
    Changed();
}

void GlobalShortcutsPortal::Unregister(quint16 id, int modifiers, int vk) {
    if (m_holders.Remove(id, Combo{modifiers, vk}))
        Changed();
}

void GlobalShortcutsPortal::UnregisterAll(quint16 id) {
    if (!m_holders.RemoveAll(id).empty())
        Changed();
}

QString GlobalShortcutsPortal::ReservedNote() const {
    if (m_missing)
        return MissingReason() + QStringLiteral("。");
    if (!m_refusal.isEmpty())
        return m_refusal + QStringLiteral("。");
    if (!m_kde)
        return {};
    return QStringLiteral(
        "KDE 桌面自己占用 Ctrl+F1~F4 (切换桌面) 和 Ctrl+F7、Ctrl+F9、Ctrl+F10，"
        "这些热键不会送到本程序；请选用其他热键，或先在系统设置的快捷键里释放它们。");
}

bool GlobalShortcutsPortal::Reserved(const Combo& combo) const {
    if (!m_kde || combo.first != ModControl)
        return false;
    const int n = combo.second - VkF1 + 1;
    return (n >= 1 && n <= 4) || n == 7 || n == 9 || n == 10;
}

std::set<GlobalShortcutsPortal::Combo> GlobalShortcutsPortal::Held() const {
    return m_holders.Combos();
}

void GlobalShortcutsPortal::Changed() {
    if (Held() != m_bound)
        m_rebuild.start();
}

QVariant GlobalShortcutsPortal::Shortcuts() const {
    PortalShortcutList list;
    for (const Combo& combo : m_bound) {
        list.append({ShortcutId(combo.first, combo.second),
                     {{QStringLiteral("description"),
                       QStringLiteral("青禾快照 %1")
                           .arg(HotkeyService::ComboName(combo.first, combo.second))},
                      {QStringLiteral("preferred_trigger"), Trigger(combo.first, combo.second)}}});
    }
    return QVariant::fromValue(list);
}

void GlobalShortcutsPortal::WatchSession(bool watch) {
    // Only the portal's own name may say the session closed.
    if (watch)
        m_bus.connect(PortalRequest::kService, m_session, kSessionInterface,
                      QStringLiteral("Closed"), this, SLOT(OnSessionClosed()));
    else
        m_bus.disconnect(PortalRequest::kService, m_session, kSessionInterface,
                         QStringLiteral("Closed"), this, SLOT(OnSessionClosed()));
}

void GlobalShortcutsPortal::OnSessionClosed() {
    Lost(QStringLiteral("桌面关闭了全局快捷键会话，热键不再有效；重新设置热键即可再次注册"));
}

void GlobalShortcutsPortal::Lost(const QString& reason) {
    if (m_bound.empty())
        return;
    if (!m_session.isEmpty())
        WatchSession(false);
    m_session.clear();
    m_asking.stop();
    // Answers still due for the lost session are dropped.
    ++m_generation;
    RefuseAll(reason);
}

void GlobalShortcutsPortal::CloseSession() {
    if (m_session.isEmpty())
        return;
    // Our own closing is no loss to report.
    WatchSession(false);
    m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::kService, m_session,
                                                   QStringLiteral("org.freedesktop.portal.Session"),
                                                   QStringLiteral("Close")));
    m_session.clear();
}

void GlobalShortcutsPortal::Ask(const QString& method, const QVariantList& arguments,
                                QVariantMap options, const Then& then) {
    const quint64 generation = m_generation;
    auto* request = new PortalRequest(m_bus, QStringLiteral("snapvane_shortcuts"), this);
    connect(request, &PortalRequest::Answered, this,
            [this, request, generation, then](const PortalRequest::Answer& answer) {
                request->deleteLater();
                // Answers about a session replaced meanwhile are dropped.
                if (generation == m_generation)
                    then(answer);
            });
    options.insert(QStringLiteral("handle_token"), request->Token());
    QDBusMessage call = QDBusMessage::createMethodCall(PortalRequest::kService,
                                                       PortalRequest::kPath, kInterface, method);
    call.setArguments(arguments);
    call << options;
    request->Send(call);
}

bool GlobalShortcutsPortal::Refusing(const PortalRequest::Answer& answer) {
    m_asking.stop();
    if (answer.error.isEmpty() && answer.response == 0)
        return false;
    QString why;
    if (answer.response == 1)
        why = QStringLiteral("用户没有同意全局快捷键");
    else if (!answer.error.isEmpty())
        why = QStringLiteral("全局快捷键门户不可用: ") + answer.error;
    else
        why = QStringLiteral("桌面拒绝了全局快捷键 (%1)").arg(answer.response);
    // GNOME binds only for a program it knows by its installed desktop entry.
    if (answer.response != 1 && !m_nameless.isEmpty())
        why += QStringLiteral("；桌面不认得本程序 (需要安装后的桌面文件): ") + m_nameless;
    // The keys stay the user's to bind, to the program's commands.
    m_refusal = why + QStringLiteral("。") + CommandsAdvice();
    RefuseAll(m_refusal);
    return true;
}

void GlobalShortcutsPortal::CreateSession() {
    // Nothing is asked before the portal has our name: it takes it only first.
    if (m_identifying)
        return;
    m_asking.stop();
    // The old session goes first: the same token names the new one.
    CloseSession();
    ++m_generation;
    m_bound = Held();
    if (m_bound.empty())
        return;
    Ask(QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), kSessionToken},
         {QStringLiteral("shortcuts"), Shortcuts()}},
        [this](const PortalRequest::Answer& answer) {
            // No portal to talk to, as opposed to one that says no.
            if (!answer.error.isEmpty()) {
                m_missing = true;
                RefuseAll(MissingReason());
                return;
            }
            if (Refusing(answer))
                return;
            // A string before xdg-desktop-portal 1.19, an object path since.
            const QVariant handle = answer.results.value(QStringLiteral("session_handle"));
            m_session = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                            ? handle.value<QDBusObjectPath>().path()
                            : handle.toString();
            WatchSession(true);
            ListShortcuts([this] { BindShortcuts(); });
        });
}

void GlobalShortcutsPortal::ListShortcuts(const std::function<void()>& unbound) {
    Ask(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session))}, {},
        [this, unbound](const PortalRequest::Answer& answer) {
            PortalShortcutList listed;
            const QVariant value = answer.results.value(QStringLiteral("shortcuts"));
            if (value.canConvert<QDBusArgument>())
                value.value<QDBusArgument>() >> listed;
            // What CreateSession bound (Plasma 5.27) needs no second asking:
            // there BindShortcuts only opens the system settings.
            const bool all = std::all_of(m_bound.begin(), m_bound.end(), [&](const Combo& c) {
                const QString id = ShortcutId(c.first, c.second);
                return std::any_of(listed.begin(), listed.end(),
                                   [&](const PortalShortcut& s) { return s.id == id; });
            });
            if (all)
                Settled();
            else
                unbound();
        });
}

void GlobalShortcutsPortal::BindShortcuts() {
    // The desktop may ask the user first (GNOME, for combinations new to it).
    m_asking.start();
    Ask(QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(m_session)), Shortcuts(), QString()}, {},
        [this](const PortalRequest::Answer& answer) {
            m_asking.stop();
            // GNOME's portal (48.0) answers a bind that took with a stray
            // code: what the session then lists decides.
            if (answer.error.isEmpty() && answer.response == 2) {
                ListShortcuts([this, answer] { Refusing(answer); });
                return;
            }
            if (!Refusing(answer))
                Settled();
        });
}

void GlobalShortcutsPortal::Settled() {
    m_refusal.clear();
    RefuseReserved();
    emit Bound();
}

void GlobalShortcutsPortal::RefuseAll(const QString& reason) {
    // Nothing is bound: the next change asks again.
    const std::set<Combo> refused = std::move(m_bound);
    m_bound.clear();
    for (const Combo& combo : refused)
        emit Refused(combo.first, combo.second,
                     QStringLiteral("%1 无法注册: %2")
                         .arg(HotkeyService::ComboName(combo.first, combo.second), reason));
}

void GlobalShortcutsPortal::RefuseReserved() {
    for (const Combo& combo : m_bound)
        if (Reserved(combo))
            emit Refused(combo.first, combo.second,
                         QStringLiteral("%1 由 KDE 桌面自己占用，按下时不会送到本程序")
                             .arg(HotkeyService::ComboName(combo.first, combo.second)));
}

void GlobalShortcutsPortal::OnActivated(const QDBusMessage& message) {
    // Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const QDBusObjectPath session = args[0].value<QDBusObjectPath>();
    const QString id = args[1].toString();
    if (m_session.isEmpty() || session.path() != m_session)
        return;
    for (const Combo& combo : m_bound)
        if (ShortcutId(combo.first, combo.second) == id) {
            emit Pressed(combo.first, combo.second);
            return;
        }
}
