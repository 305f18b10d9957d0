#include "desktop/xdg/DBusInstanceChannel.h"

#include "desktop/xdg/InstanceService.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

const QString kObjectPath = QStringLiteral("/io/github/snapvane/Snapvane/Instance");
const QString kInterface = QStringLiteral("io.github.snapvane.Snapvane.Instance");
// How long a starting instance may hold the lock before its name is on the bus.
constexpr int kStartingMs = 3000;
// How long a command from another process may hold the lock to look at it.
constexpr int kLookMs = 200;
constexpr int kPollMs = 20;
constexpr int kCallMs = 10000;

// One path for one file, however it is reached: links resolved, the folder's
// when the file does not exist yet.
QString CanonicalPath(const QString& path) {
    const QFileInfo file(path);
    if (file.exists())
        return file.canonicalFilePath();
    const QString dir = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (dir.isEmpty())
        return QDir::cleanPath(file.absoluteFilePath());
    return dir + QLatin1Char('/') + file.fileName();
}

QString MethodName(InstanceChannel::Command command) {
    switch (command) {
    case InstanceChannel::Command::Activate:
        return QStringLiteral("Activate");
    case InstanceChannel::Command::Shot:
        return QStringLiteral("Shot");
    case InstanceChannel::Command::Toggle:
        break;
    }
    return QStringLiteral("Toggle");
}

bool SessionHasBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

std::unique_ptr<InstanceChannel> CreateInstanceChannel(const QString& settingsPath) {
    return std::make_unique<DBusInstanceChannel>(settingsPath);
}

DBusInstanceChannel::DBusInstanceChannel(const QString& settingsPath)
    : m_key(CanonicalPath(settingsPath)),
      m_connectionName(
          QStringLiteral("snapvane-instance-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)),
      m_lock(m_key + QStringLiteral(".lock")) {}

DBusInstanceChannel::~DBusInstanceChannel() {
    if (m_bus) {
        m_bus->unregisterObject(kObjectPath);
        m_bus.reset();
        // Gives the name back at once.
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

QString DBusInstanceChannel::ServiceName(const QString& settingsPath) {
    const QByteArray hash =
        QCryptographicHash::hash(CanonicalPath(settingsPath).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("io.github.snapvane.Snapvane.Instance.I") +
           QString::fromLatin1(hash.toHex());
}

QDBusConnection* DBusInstanceChannel::Bus() {
    if (!m_bus && SessionHasBus()) {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
        if (!bus.isConnected()) {
            QDBusConnection::disconnectFromBus(m_connectionName);
            return nullptr;
        }
        m_bus = bus;
    }
    return m_bus ? &*m_bus : nullptr;
}

bool DBusInstanceChannel::NameOwned() {
    QDBusConnection* bus = Bus();
    return bus && bus->interface()->isServiceRegistered(ServiceName(m_key)).value();
}

bool DBusInstanceChannel::Claim() {
    // The folder the settings will be written to anyway; the lock lives there.
    QDir().mkpath(QFileInfo(m_key).absolutePath());
    m_key = CanonicalPath(m_key);

    // Busy also while a command from another process looks at the lock, for
    // an instant: try again for a little while unless the holder is known.
    const QDeadlineTimer deadline(kLookMs);
    FileLock::Result locked = m_lock.TryLock();
    while (locked == FileLock::Result::Busy) {
        if (NameOwned() || deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
        locked = m_lock.TryLock();
    }

    QDBusConnection* bus = Bus();
    // Without a bus the lock alone decides. With neither (a folder nobody
    // may write to) nothing keeps a second instance out, and nothing must
    // keep this one from running.
    if (!bus)
        return true;
    m_service = std::make_unique<InstanceService>([this](Command c) { Arrived(c); });
    bus->registerObject(kObjectPath, m_service.get(), QDBusConnection::ExportScriptableSlots);
    const auto reply = bus->interface()->registerService(
        ServiceName(m_key), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    // The name is taken though the lock was not: the holder sees the folder
    // through another path or mount, or could not make the lock file. It is
    // the first all the same; names do not outlive their owners.
    bus->unregisterObject(kObjectPath);
    m_service.reset();
    return false;
}

void DBusInstanceChannel::Listen() {
    m_listening = true;
    const QList<Command> pending = std::exchange(m_pending, {});
    for (const Command c : pending)
        emit Received(c);
}

void DBusInstanceChannel::Arrived(Command command) {
    if (!m_listening) {
        m_pending.append(command);
        return;
    }
    // After the reply: the caller does not wait for a picture, nor for an
    // error box the command may open.
    QMetaObject::invokeMethod(
        this, [this, command] { emit Received(command); }, Qt::QueuedConnection);
}

QString DBusInstanceChannel::Send(Command command) {
    QDBusConnection* bus = Bus();
    if (!bus) {
        if (m_lock.HeldElsewhere())
            return QStringLiteral("设置文件 %1 已由另一实例使用；没有会话总线，无法联系它")
                .arg(m_key);
        return QStringLiteral("没有使用设置文件 %1 的运行实例").arg(m_key);
    }
    const QDeadlineTimer deadline(kStartingMs);
    while (!NameOwned()) {
        if (!m_lock.HeldElsewhere())
            return QStringLiteral("没有使用设置文件 %1 的运行实例").arg(m_key);
        if (deadline.hasExpired())
            return QStringLiteral("设置文件 %1 已由另一实例使用，但它不在本会话总线上").arg(m_key);
        QThread::msleep(kPollMs);
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(ServiceName(m_key), kObjectPath,
                                                             kInterface, MethodName(command));
    // The GUI variant keeps this thread's events going: a caller in the same
    // process (a test) can answer.
    const QDBusMessage reply = bus->call(call, QDBus::BlockWithGui, kCallMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return QStringLiteral("无法联系运行中的实例: ") + reply.errorMessage();
    return {};
}
