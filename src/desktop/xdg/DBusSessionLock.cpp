#include "desktop/xdg/DBusSessionLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <unistd.h>

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    // A service that is not running stays so: we only want to know what runs.
    message.setAutoStartService(false);
    return message;
}

// The reply's first argument as an object path; empty on error.
QString PathOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
}

// A source that is there but slow keeps its last state.
bool TimedOut(const QDBusMessage& reply) {
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

bool Registered(QDBusConnection& bus, const char* service) {
    auto* interface = bus.interface();
    return interface && interface->isServiceRegistered(QString::fromLatin1(service)).value();
}

} // namespace

// GNOME Shell answers as org.gnome.Shell.ScreenShield itself; the
// org.gnome.ScreenSaver name belongs to a small proxy that the bus starts
// (where gjs is installed), which we never start.
const DBusSessionLock::Saver DBusSessionLock::kSavers[kSaverCount] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     SLOT(OnFreedesktopActive(bool))},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
     SLOT(OnGnomeActive(bool))},
    {"org.gnome.Shell.ScreenShield", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
     SLOT(OnShieldActive(bool))},
};

DBusSessionLock::DBusSessionLock(QObject* parent) : QObject(parent) {}

QString DBusSessionLock::SessionPath() {
    if (m_resolved)
        return m_sessionPath;
    m_resolved = true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    const QString manager = QStringLiteral("/org/freedesktop/login1");
    const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    // The session the desktop started us in; else the one our process
    // belongs to; else the one logind takes for ours (a program started by
    // a user service belongs to no session).
    const QByteArray id = qgetenv("XDG_SESSION_ID");
    if (!id.isEmpty()) {
        m_sessionPath = PathOf(bus.call(Call(kLogin1, manager, managerInterface,
                                             QStringLiteral("GetSession"), {QString::fromUtf8(id)}),
                                        QDBus::Block, kCallTimeoutMs));
    }
    if (m_sessionPath.isEmpty()) {
        m_sessionPath =
            PathOf(bus.call(Call(kLogin1, manager, managerInterface,
                                 QStringLiteral("GetSessionByPID"), {quint32(getpid())}),
                            QDBus::Block, kCallTimeoutMs));
    }
    if (m_sessionPath.isEmpty()) {
        // "auto" is an alias; changes are announced on the session's own path.
        const QDBusMessage reply = bus.call(
            Call(kLogin1, QStringLiteral("/org/freedesktop/login1/session/auto"), kProperties,
                 QStringLiteral("Get"), {kSessionInterface, QStringLiteral("Id")}),
            QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QString autoId =
                qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
            if (!autoId.isEmpty()) {
                m_sessionPath = PathOf(bus.call(Call(kLogin1, manager, managerInterface,
                                                     QStringLiteral("GetSession"), {autoId}),
                                                QDBus::Block, kCallTimeoutMs));
            }
        }
    }
    return m_sessionPath;
}

SessionState::Support DBusSessionLock::Sources() {
    QStringList found;
    if (!SessionPath().isEmpty())
        found << QStringLiteral("logind");
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        for (const Saver& saver : kSavers) {
            if (Registered(session, saver.service))
                found << QString::fromLatin1(saver.service);
        }
    }
    if (found.isEmpty()) {
        return {false, QStringLiteral("桌面未提供锁屏状态 (没有 logind 会话，也没有屏幕保护服务)")};
    }
    return {true, QStringLiteral("锁屏状态来自 %1").arg(found.join(QStringLiteral(", ")))};
}

void DBusSessionLock::Start() {
    if (m_watching)
        return;
    const QString path = SessionPath();
    if (!path.isEmpty()) {
        QDBusConnection::systemBus().connect(
            kLogin1, path, kProperties, QStringLiteral("PropertiesChanged"), this,
            SLOT(OnSessionProperties(QString, QVariantMap, QStringList)));
    }
    // Subscribed by name whether or not the service runs now: a screensaver
    // that starts later is heard as well.
    QDBusConnection session = QDBusConnection::sessionBus();
    for (const Saver& saver : kSavers) {
        session.connect(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
                        QString::fromLatin1(saver.interface), QStringLiteral("ActiveChanged"), this,
                        saver.slot);
    }
    // The state at the start is the base; only changes are reported.
    m_reported = Locked();
    m_watching = true;
}

void DBusSessionLock::Stop() {
    if (!m_watching)
        return;
    m_watching = false;
    if (!m_sessionPath.isEmpty()) {
        QDBusConnection::systemBus().disconnect(
            kLogin1, m_sessionPath, kProperties, QStringLiteral("PropertiesChanged"), this,
            SLOT(OnSessionProperties(QString, QVariantMap, QStringList)));
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    for (const Saver& saver : kSavers) {
        session.disconnect(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
                           QString::fromLatin1(saver.interface), QStringLiteral("ActiveChanged"),
                           this, saver.slot);
    }
}

bool DBusSessionLock::Locked() {
    const QString path = SessionPath();
    if (!path.isEmpty()) {
        const QDBusMessage reply = QDBusConnection::systemBus().call(
            Call(kLogin1, path, kProperties, QStringLiteral("Get"),
                 {kSessionInterface, QStringLiteral("LockedHint")}),
            QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_sessionLocked =
                qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        for (int i = 0; i < kSaverCount; ++i) {
            const Saver& saver = kSavers[i];
            const QDBusMessage reply = session.call(
                Call(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
                     QString::fromLatin1(saver.interface), QStringLiteral("GetActive")),
                QDBus::Block, kCallTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                m_saverActive[i] = reply.arguments().first().toBool();
            else if (!TimedOut(reply))
                m_saverActive[i] = false; // not running (any more): nothing to say
        }
    }
    return Update();
}

bool DBusSessionLock::Update() {
    const bool locked = LastKnown();
    if (m_watching && locked != m_reported) {
        m_reported = locked;
        emit Changed(locked);
    }
    return locked;
}

void DBusSessionLock::OnSessionProperties(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
    if (interface != kSessionInterface)
        return;
    if (changed.contains(QStringLiteral("LockedHint"))) {
        m_sessionLocked = changed.value(QStringLiteral("LockedHint")).toBool();
        Update();
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        Locked();
    }
}

void DBusSessionLock::OnFreedesktopActive(bool active) {
    m_saverActive[0] = active;
    Update();
}

void DBusSessionLock::OnGnomeActive(bool active) {
    m_saverActive[1] = active;
    Update();
}

void DBusSessionLock::OnShieldActive(bool active) {
    m_saverActive[2] = active;
    Update();
}
