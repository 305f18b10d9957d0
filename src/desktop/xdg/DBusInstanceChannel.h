#pragma once

#include "desktop/InstanceChannel.h"
#include "desktop/xdg/FileLock.h"

#include <QDBusConnection>
#include <QList>
#include <optional>

class InstanceService;

// The instance of a settings file holds an flock on "<file>.lock" beside it,
// which ends with the process however it ends, and a well-known name on the
// user's session bus made from the file's canonical path, where the others
// reach it. Without a session bus the lock alone keeps a second instance out;
// it cannot then reach the first.
class DBusInstanceChannel final : public InstanceChannel {
    Q_OBJECT
public:
    explicit DBusInstanceChannel(const QString& settingsPath);
    ~DBusInstanceChannel() override;

    bool Claim() override;
    void Listen() override;
    QString Send(Command command) override;

    // The bus name for a settings file, the same for every path to it.
    static QString ServiceName(const QString& settingsPath);

private:
    // The session bus, connected on first need; none when the session has no
    // bus (one is never started for us: nobody else could reach it).
    QDBusConnection* Bus();
    bool NameOwned();
    void Arrived(Command command);

    QString m_key;
    QString m_connectionName;
    FileLock m_lock;
    std::optional<QDBusConnection> m_bus;
    std::unique_ptr<InstanceService> m_service;
    bool m_listening = false;
    QList<Command> m_pending;
};
