#include "support/DesktopCapture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace DesktopCapture {

namespace {

constexpr int kTimeoutMs = 20000;

// Waits for one Response of a portal request.
class ResponseWait : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    uint response = 2;
    QVariantMap results;

public slots:
    void OnResponse(uint code, const QVariantMap& values) {
        answered = true;
        response = code;
        results = values;
    }
};

} // namespace

QByteArray KWinEntry(const QString& executable) {
    return "[Desktop Entry]\nType=Application\nName=Snapvane test\nNoDisplay=true\nExec=" +
           executable.toUtf8() + "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
}

QImage KWin(QString* error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe");
        return {};
    }
    // KWin writes the pixels after its answer, and more than a pipe holds:
    // they are read beside the call.
    QByteArray pixels;
    std::thread reader([&pixels, fd = fds[0]] {
        char buffer[1 << 16];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            pixels.append(buffer, n);
        ::close(fd);
    });
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureWorkspace"));
    {
        const QDBusUnixFileDescriptor writeEnd(fds[1]);
        ::close(fds[1]);
        call << QVariantMap{{QStringLiteral("include-cursor"), false},
                            {QStringLiteral("native-resolution"), true}}
             << QVariant::fromValue(writeEnd);
    }
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
    // The last copy of the write end goes with the call: the reader sees the end.
    call = QDBusMessage();
    reader.join();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = QStringLiteral("CaptureWorkspace: ") + reply.errorMessage();
        return {};
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().at(0));
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || qint64(stride) * height > pixels.size()) {
        *error = QStringLiteral("CaptureWorkspace: %1x%2, stride %3, %4 bytes")
                     .arg(width)
                     .arg(height)
                     .arg(stride)
                     .arg(pixels.size());
        return {};
    }
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), width, height, stride,
                       format);
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Portal(QString* error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token =
        QStringLiteral("snapvane_test_") + QUuid::createUuid().toString(QUuid::Id128);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // Listening before the call: a quick answer cannot slip past.
    ResponseWait wait;
    bus.connect(QString(), path, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), &wait, SLOT(OnResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false}};
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = QStringLiteral("Screenshot: ") + reply.errorMessage();
        return {};
    }
    const bool answered = QTest::qWaitFor([&] { return wait.answered; }, kTimeoutMs);
    bus.disconnect(QString(), path, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), &wait, SLOT(OnResponse(uint, QVariantMap)));
    if (!answered || wait.response != 0) {
        *error = answered ? QStringLiteral("Screenshot: response %1").arg(wait.response)
                          : QStringLiteral("Screenshot: no answer");
        return {};
    }
    const QString file = QUrl(wait.results.value(QStringLiteral("uri")).toString()).toLocalFile();
    QImage image(file);
    QFile::remove(file);
    if (image.isNull()) {
        *error = QStringLiteral("Screenshot: cannot read \"%1\"").arg(file);
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QString KWinWithoutCapture() {
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") != QLatin1String("KDE"))
        return {};
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/Compositor"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
            << QStringLiteral("org.kde.kwin.Compositing") << QStringLiteral("compositingType"),
        QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QString type = qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toString();
    if (type.startsWith(QLatin1String("gl")))
        return {};
    const QString why = QFileInfo::exists(QStringLiteral("/dev/dri"))
                            ? QStringLiteral("see KWin's log")
                            : QStringLiteral("KWin 6 does only on a DRM render node, and this "
                                             "machine has no /dev/dri");
    return QStringLiteral("KWin composites with %1 here, not OpenGL (%2): no screenshot service "
                          "(org.kde.KWin.ScreenShot2), and KDE's Screenshot portal cancels")
        .arg(type, why);
}

} // namespace DesktopCapture

#include "DesktopCapture.moc"
