#include "desktop/TemporaryNames.h"

#include <atomic>

namespace {

bool AllDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString PartName(const QString& name, qint64 pid) {
    static std::atomic<unsigned> serial{0};
    return QLatin1Char('.') + name + QLatin1Char('.') + QString::number(pid) + QLatin1Char('-') +
           QString::number(serial.fetch_add(1)) + QStringLiteral(".part");
}

std::optional<qint64> PartOwner(const QString& entry, const QString& name, Qt::CaseSensitivity cs) {
    if (!entry.startsWith(QLatin1Char('.')) || !entry.endsWith(QLatin1String(".part")))
        return std::nullopt;
    const QStringView inner = QStringView(entry).mid(1, entry.size() - 6); // <name>.<pid>-<serial>
    const qsizetype dot = inner.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || (!name.isEmpty() && inner.left(dot).compare(name, cs) != 0))
        return std::nullopt;
    const QStringView owner = inner.mid(dot + 1);
    const qsizetype dash = owner.indexOf(QLatin1Char('-'));
    if (dash < 0 || !AllDigits(owner.left(dash)) || !AllDigits(owner.mid(dash + 1)))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = owner.left(dash).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}
