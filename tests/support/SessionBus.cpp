#include "support/SessionBus.h"

SessionBus::SessionBus()
    : m_had(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")),
      m_old(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // The address is the daemon's first line, written once it listens.
    while (m_daemon.waitForReadyRead(10000)) {
        if (m_daemon.canReadLine()) {
            m_address = m_daemon.readLine().trimmed();
            break;
        }
    }
    if (m_address.isEmpty()) {
        m_error =
            "no dbus-daemon: " + m_daemon.errorString().toUtf8() + m_daemon.readAllStandardError();
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
}

SessionBus::~SessionBus() {
    if (m_had)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_old);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}
