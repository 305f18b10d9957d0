#include "support/MutterKeyboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>

#include <iterator>

namespace {

constexpr int kTimeout = 20000;

QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.RemoteDesktop"), path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeout);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qWarning() << method << reply.errorMessage();
    return reply;
}

} // namespace

bool MutterKeyboard::Start() {
    const QDBusMessage created =
        Call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
             QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession"), {});
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty())
        return false;
    m_session = qvariant_cast<QDBusObjectPath>(created.arguments()[0]).path();
    return Session(QStringLiteral("Start"), {});
}

bool MutterKeyboard::Press(std::initializer_list<unsigned> codes) {
    bool ok = true;
    for (unsigned code : codes)
        ok = ok && Session(QStringLiteral("NotifyKeyboardKeycode"), {code, true});
    for (auto it = std::rbegin(codes); it != std::rend(codes); ++it)
        ok = Session(QStringLiteral("NotifyKeyboardKeycode"), {*it, false}) && ok;
    return ok;
}

MutterKeyboard::~MutterKeyboard() {
    if (!m_session.isEmpty())
        Session(QStringLiteral("Stop"), {});
}

bool MutterKeyboard::Session(const QString& method, const QVariantList& arguments) {
    return Call(m_session, QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method,
                arguments)
               .type() == QDBusMessage::ReplyMessage;
}
