#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryFile>

// A private session bus (dbus-daemon) for the life of the object, announced
// to this process and the programs it starts through
// DBUS_SESSION_BUS_ADDRESS; the variable is as it was afterwards.
class SessionBus final {
public:
    // Standard: the services installed on the system start when called, as
    // on a desktop. None: only the programs that are running answer.
    enum class Activation { Standard, None };

    explicit SessionBus(Activation activation = Activation::Standard);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Ok() const { return !m_address.isEmpty(); }
    // Why there is none, for a failing test's message.
    QByteArray Error() const { return m_error; }

private:
    QTemporaryFile m_config;
    QProcess m_daemon;
    QByteArray m_address;
    QByteArray m_error;
    bool m_had = false;
    QByteArray m_old;
};
