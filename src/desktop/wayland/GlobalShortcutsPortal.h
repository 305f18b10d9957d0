#pragma once

#include "desktop/HotkeyHolders.h"
#include "desktop/HotkeyService.h"
#include "desktop/wayland/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <map>
#include <set>
#include <utility>

// Global hotkeys through the desktop's GlobalShortcuts portal. The desktop
// binds them, asks the user or refuses, all later: Register takes a
// combination at once and a refusal comes as Refused. Every change makes a
// new session holding all combinations, under one fixed session token (KDE
// names the shortcuts' group after it, so the user's changes stay). Plasma
// 5.27 binds only what CreateSession's options list; newer desktops bind
// through BindShortcuts, called when the session lists nothing after its
// creation. GNOME 48 binds only for a program it knows by its desktop
// entry, and asks the user once for new combinations: Identify names the
// program first, and Asking tells the user what to answer while the
// question is open. Where no portal answers (sway, GNOME 43), or the
// desktop refuses, the refusal and the note name the commands a user binds
// to keys instead. A session the desktop closes, or that goes with the
// portal, is reported like a refusal; the next change binds again.
class GlobalShortcutsPortal final : public HotkeyService {
    Q_OBJECT
public:
    explicit GlobalShortcutsPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);
    ~GlobalShortcutsPortal() override;

    void Register(quint16 id, int modifiers, int vk) override;
    void Unregister(quint16 id, int modifiers, int vk) override;
    void UnregisterAll(quint16 id) override;
    QString ReservedNote() const override;

    // Names the program to the portal by its desktop entry's name (without
    // ".desktop"), before anything else is asked on this connection: the
    // portal takes a name only first. Without the portal's registry (before
    // xdg-desktop-portal 1.19) or an installed entry of that name, the
    // program stays nameless, and GNOME refuses to bind for it.
    void Identify(const QString& appId);

    // Whether the desktop turned out to have no GlobalShortcuts portal; from
    // then on every Register is refused at once, saying what to do instead.
    bool Missing() const { return m_missing; }
    // The refusal then: the commands to bind in the desktop's own settings.
    static QString MissingReason();
    // What to do where the desktop binds nothing for us.
    static QString CommandsAdvice();

    // The shortcut id and trigger the portal is given for a combination.
    static QString ShortcutId(int modifiers, int vk);
    static QString Trigger(int modifiers, int vk);

signals:
    // The session holding every combination taken is in place (tests wait
    // for this before pressing keys).
    void Bound();

private slots:
    void OnActivated(const QDBusMessage& message);
    void OnSessionClosed();

private:
    using Combo = HotkeyHolders::Combo;

    using Then = std::function<void(const PortalRequest::Answer&)>;

    void Changed();
    // Calls a method of the portal with `arguments` and then `options`
    // (given a handle token); `then` gets the answer unless the session was
    // replaced meanwhile.
    void Ask(const QString& method, const QVariantList& arguments, QVariantMap options,
             const Then& then);
    // Refuses every combination when `answer` is a refusal; says whether it was.
    bool Refusing(const PortalRequest::Answer& answer);
    void Settled();
    void CreateSession();
    void CloseSession();
    void WatchSession(bool watch);
    // The session in place or on its way is gone: every combination is
    // reported as no longer held.
    void Lost(const QString& reason);
    // Settles when the session lists every combination, else `unbound`.
    void ListShortcuts(const std::function<void()>& unbound);
    void BindShortcuts();
    void RefuseAll(const QString& reason);
    void RefuseReserved();
    bool Reserved(const Combo& combo) const;
    std::set<Combo> Held() const;
    QVariant Shortcuts() const;

    QDBusConnection m_bus;
    QDBusServiceWatcher m_portalWatcher;
    QTimer m_rebuild;
    // Says what to answer once a bind waits for the user.
    QTimer m_asking;
    bool m_kde = false;
    bool m_gnome = false;
    // Identify's question is on its way: sessions wait for its answer.
    bool m_identifying = false;
    // Why the portal knows us by no name; empty when it does, or was not told.
    QString m_nameless;
    // The last refusal and what to do instead, for the note; empty once bound.
    QString m_refusal;
    HotkeyHolders m_holders;
    QString m_session;
    // The combinations the session in place (or on its way) holds.
    std::set<Combo> m_bound;
    // Counts sessions, so that answers for a replaced one are ignored.
    quint64 m_generation = 0;
    bool m_missing = false;
};
