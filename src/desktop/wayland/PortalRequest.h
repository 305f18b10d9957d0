#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One call to an xdg-desktop-portal method that answers through a Request
// object. The Response signal is subscribed to before the call goes out, on
// the object path the portal derives from our handle_token, so a quick
// answer cannot slip past; a portal that names another handle in its reply
// moves the subscription there. The answer comes at most once.
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    static const QString kService;
    static const QString kPath;

    struct Answer {
        // 0 success, 1 cancelled by the user, 2 anything else.
        uint response = 2;
        QVariantMap results;
        // The D-Bus error of the call itself; empty when the portal answered.
        QString error;
    };

    PortalRequest(QDBusConnection bus, const QString& tokenPrefix, QObject* parent = nullptr);
    ~PortalRequest() override;
    PortalRequest(const PortalRequest&) = delete;
    PortalRequest& operator=(const PortalRequest&) = delete;

    // The handle_token to put into the call's options.
    const QString& Token() const { return m_token; }
    // Sends `call` (its options already holding Token()).
    void Send(const QDBusMessage& call);
    // Asks the portal to drop the request, and waits briefly for the portal
    // to take it: it is called as the program ends, when a call merely
    // queued would be lost.
    void Close();

signals:
    // The portal's answer, or the call's error; at most once. A receiver
    // that is done with the request deletes it later, never at once.
    void Answered(const PortalRequest::Answer& answer);

private slots:
    void OnResponse(uint response, const QVariantMap& results);

private:
    void Subscribe(const QString& path);
    void Unsubscribe();
    void Finish(const Answer& answer);

    QDBusConnection m_bus;
    QString m_token;
    QString m_path;
    bool m_answered = false;
};
