#include "support/EnvVar.h"

#include <QtGlobal>

EnvVar::EnvVar(const char* name, bool set, const QByteArray& value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    if (set)
        qputenv(name, value);
    else
        qunsetenv(name);
}

EnvVar::~EnvVar() {
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}
