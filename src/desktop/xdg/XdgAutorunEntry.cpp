#include "desktop/xdg/XdgAutorunEntry.h"

#include "common/AppError.h"
#include "desktop/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// One argument of Exec: quoted when it holds a reserved character, with the
// four characters that keep a meaning inside double quotes escaped, and "%"
// doubled so that it is never read as a field code.
QString QuoteExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes =
        argument.isEmpty() || std::any_of(argument.begin(), argument.end(),
                                          [](QChar ch) { return reserved.contains(ch); });
    QString out;
    if (needsQuotes)
        out += QLatin1Char('"');
    for (const QChar ch : argument) {
        if (needsQuotes && (ch == QLatin1Char('"') || ch == QLatin1Char('`') ||
                            ch == QLatin1Char('$') || ch == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        if (ch == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += ch;
    }
    if (needsQuotes)
        out += QLatin1Char('"');
    return out;
}

// The escapes every string value of a desktop entry goes through.
QString EscapeValue(const QString& value) {
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (ch == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (ch == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (ch == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (ch == QLatin1Char(' ') && i == 0)
            out += QLatin1String("\\s"); // a leading blank would be dropped
        else
            out += ch;
    }
    return out;
}

} // namespace

QString XdgAutorunEntry::AutostartFolder() {
    return UserConfigFolder() + QLatin1String("/autostart");
}

QString XdgAutorunEntry::EntryPath(const QString& name) {
    // The name is a file name inside the folder, never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    return AutostartFolder() + QLatin1Char('/') + name + QLatin1String(".desktop");
}

bool XdgAutorunEntry::Write(const QString& name, const QString& exePath) {
    const QString path = EntryPath(name);
    if (path.isEmpty() || !QDir().mkpath(AutostartFolder()))
        return false;

    const QString text = QLatin1String("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=") +
                         EscapeValue(name) + QLatin1String("\nExec=") +
                         EscapeValue(QuoteExecArgument(exePath)) +
                         QLatin1String("\nTerminal=false\n"
                                       "X-GNOME-Autostart-enabled=true\n");
    // Written aside and renamed over the old entry, so a failed write leaves
    // the old entry whole.
    // Unbuffered, because a buffered QFileDevice drops the rest of a short
    // write (file-size limit, full disk) and still reports success.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        throw EAutorunError(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
    if (!file.commit())
        throw EAutorunError(QStringLiteral("Failed to set data for '%1'").arg(name));
    return true;
}

bool XdgAutorunEntry::Remove(const QString& name) {
    const QString path = EntryPath(name);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if ((!info.exists() && !info.isSymLink()) || info.isDir())
        return false;
    return QFile::remove(path);
}
