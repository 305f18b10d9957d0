#include "support/KdeKeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>

bool PressKdeKeys(const QString& helper, const QStringList& linuxKeyCodes) {
    const QString program = QFileInfo(helper).canonicalFilePath();
    const QString entry =
        QDir::homePath() + QStringLiteral("/.local/share/applications/snapvane-fake-key.desktop");
    QDir().mkpath(QFileInfo(entry).absolutePath());
    if (!QFileInfo::exists(entry)) {
        QFile f(entry);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("[Desktop Entry]\nType=Application\nName=fake key\nExec=" + program.toUtf8() +
                "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
    }
    // KWin reads the entry live once it has rebuilt its application cache
    // (seconds on a first start); until then the helper sees no fake input
    // (status 2).
    QDeadlineTimer deadline(60000);
    int status = QProcess::execute(program, linuxKeyCodes);
    while (status == 2 && !deadline.hasExpired()) {
        QTest::qWait(250);
        status = QProcess::execute(program, linuxKeyCodes);
    }
    if (status != 0)
        qWarning() << "kde-fake-key ended with" << status;
    return status == 0;
}

bool PressKdeKeysUntil(const QString& helper, const QStringList& linuxKeyCodes,
                       const std::function<bool()>& arrived, int presses) {
    for (int press = 1; press <= presses; ++press) {
        if (!PressKdeKeys(helper, linuxKeyCodes))
            return false;
        QDeadlineTimer deadline(5000);
        while (!arrived() && !deadline.hasExpired())
            QTest::qWait(50);
        if (arrived())
            return true;
        qWarning().noquote() << "the press of" << linuxKeyCodes.join(QLatin1Char('+'))
                             << "did not arrive within 5 s (press" << press << "of" << presses
                             << ")";
    }
    return false;
}

namespace {

QDBusMessage KGlobalAccelCall(const QString& path, const QString& interface, const QString& method,
                              const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), path,
                                                       interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

// The names in kglobalaccel's shortcut records for a key (its
// a(ssssssaiai): the shortcut's, its component's and its context's unique
// and friendly names, then its keys and default keys); empty strings on
// failure, with the error in `seen`.
QList<QStringList> ShortcutsOnKey(int qtKey, QString& seen) {
    const QDBusMessage reply =
        KGlobalAccelCall(QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                         QStringLiteral("getGlobalShortcutsByKey"), {qtKey});
    QList<QStringList> records;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        seen = QStringLiteral("getGlobalShortcutsByKey: ") + reply.errorMessage();
        return records;
    }
    const QDBusArgument list = reply.arguments()[0].value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QStringList names(6);
        QList<int> keys, defaultKeys;
        list.beginStructure();
        for (QString& name : names)
            list >> name;
        list >> keys >> defaultKeys;
        list.endStructure();
        records << names;
    }
    list.endArray();
    seen = QStringLiteral("shortcuts on the key: %1").arg(records.size());
    for (const QStringList& names : records)
        seen += QStringLiteral(" [%1]").arg(names.join(QLatin1Char('/')));
    return records;
}

bool ComponentActive(const QString& component, QString& seen) {
    const QDBusReply<bool> reply = KGlobalAccelCall(
        QStringLiteral("/component/") + component, QStringLiteral("org.kde.kglobalaccel.Component"),
        QStringLiteral("isActive"), {});
    if (!reply.isValid()) {
        seen += QStringLiteral("; component: ") + reply.error().message();
        return false;
    }
    seen += reply.value() ? QStringLiteral("; component active")
                          : QStringLiteral("; component inactive");
    return reply.value();
}

} // namespace

bool WaitForKdeShortcut(const QString& component, const QString& shortcutId, int qtKey,
                        int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer waited;
    waited.start();
    QString seen;
    for (int polls = 0;; ++polls) {
        const QList<QStringList> records = ShortcutsOnKey(qtKey, seen);
        const bool onKey = std::any_of(records.begin(), records.end(), [&](const QStringList& n) {
            return n.contains(shortcutId) && n.contains(component);
        });
        if (onKey && ComponentActive(component, seen)) {
            // How far KDE lagged, for the log of a slow run.
            if (polls > 0)
                qInfo().noquote() << "KDE bound" << shortcutId << "after" << waited.elapsed()
                                  << "ms";
            return true;
        }
        if (deadline.hasExpired())
            break;
        QTest::qWait(100);
    }
    qWarning().noquote() << "KDE has not bound" << shortcutId << "of" << component
                         << "to its key:" << seen;
    return false;
}

QString KdeShortcutComponent() {
    const QString token = QStringLiteral("snapvane");
    if (qEnvironmentVariableIntValue("KDE_SESSION_VERSION") >= 6)
        return QStringLiteral("token_") + token;
    return token;
}

bool OnKde() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .split(QLatin1Char(':'))
        .contains(QStringLiteral("KDE"));
}
