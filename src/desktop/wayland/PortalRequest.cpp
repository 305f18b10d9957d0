#include "desktop/wayland/PortalRequest.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

const QString PortalRequest::kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::kPath = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

QString RequestPath(const QDBusConnection& bus, const QString& token) {
    // ":1.42" becomes "1_42", as the portal documents.
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return PortalRequest::kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, const QString& tokenPrefix, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    static quint64 counter = 0;
    m_token = tokenPrefix + QLatin1Char('_') + QString::number(++counter);
    Subscribe(RequestPath(m_bus, m_token));
}

PortalRequest::~PortalRequest() {
    Unsubscribe();
}

void PortalRequest::Subscribe(const QString& path) {
    m_path = path;
    m_bus.connect(kService, m_path, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(OnResponse(uint, QVariantMap)));
}

void PortalRequest::Unsubscribe() {
    if (m_path.isEmpty())
        return;
    m_bus.disconnect(kService, m_path, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(OnResponse(uint, QVariantMap)));
    m_path.clear();
}

void PortalRequest::Send(const QDBusMessage& call) {
    // Qt's call on a bus it could not reach never finishes: answer for it,
    // later, as the bus would.
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                Answer answer;
                answer.error = QStringLiteral("没有会话总线 (D-Bus)");
                Finish(answer);
            },
            Qt::QueuedConnection);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            Answer answer;
            answer.error =
                reply.error().message().isEmpty() ? reply.error().name() : reply.error().message();
            Finish(answer);
            return;
        }
        const QString handle = reply.value().path();
        if (!m_answered && !handle.isEmpty() && handle != m_path) {
            Unsubscribe();
            Subscribe(handle);
        }
    });
}

void PortalRequest::Close() {
    if (m_path.isEmpty())
        return;
    if (m_answered || !m_bus.isConnected())
        return;
    const int kCloseTimeoutMs = 1000;
    m_bus.call(QDBusMessage::createMethodCall(kService, m_path, kRequestInterface,
                                              QStringLiteral("Close")),
               QDBus::Block, kCloseTimeoutMs);
}

void PortalRequest::OnResponse(uint response, const QVariantMap& results) {
    Answer answer;
    answer.response = response;
    answer.results = results;
    Finish(answer);
}

void PortalRequest::Finish(const Answer& answer) {
    if (m_answered)
        return;
    m_answered = true;
    Unsubscribe();
    emit Answered(answer);
}
