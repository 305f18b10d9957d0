#pragma once

#include <QByteArray>

// Sets (or, with `set` false, removes) an environment variable for the life
// of the object; the variable is as it was afterwards, unset if it was.
class EnvVar {
public:
    EnvVar(const char* name, bool set, const QByteArray& value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
