#include "desktop/xdg/OwnEnvironment.h"

#include <QByteArray>
#include <QList>

namespace {

QList<QByteArray>& Added() {
    static QList<QByteArray> names;
    return names;
}

} // namespace

void SetOwnEnvironment(const char* name, const char* value) {
    if (qEnvironmentVariableIsSet(name))
        return;
    qputenv(name, value);
    if (!Added().contains(name))
        Added().append(name);
}

QProcessEnvironment EnvironmentForChildren() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QByteArray& name : Added())
        environment.remove(QString::fromLatin1(name));
    return environment;
}
