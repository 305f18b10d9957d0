#include "support/SessionBus.h"

namespace {

// A session bus as the system's, less the folders of services to start.
const char kNoActivation[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

SessionBus::SessionBus(Activation activation)
    : m_had(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")),
      m_old(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
    QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                          QStringLiteral("--print-address=1")};
    if (activation == Activation::None) {
        if (!m_config.open() || m_config.write(kNoActivation) < 0 || !m_config.flush()) {
            m_error = "cannot write the bus configuration: " + m_config.errorString().toUtf8();
            return;
        }
        arguments << QStringLiteral("--config-file=") + m_config.fileName();
    } else {
        arguments << QStringLiteral("--session");
    }
    m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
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
