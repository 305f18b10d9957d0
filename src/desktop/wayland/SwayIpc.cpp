#include "desktop/wayland/SwayIpc.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace SwayIpc {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr quint32 kGetOutputs = 3;
// sway answers at once; a compositor that hangs must not hold a shot long.
constexpr int kTimeoutMs = 1000;

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Moves `size` bytes either way before the deadline.
bool Transfer(int fd, char* data, size_t size, bool writing, const QElapsedTimer& clock) {
    while (size > 0) {
        const int left = kTimeoutMs - int(clock.elapsed());
        if (left <= 0)
            return false;
        pollfd wait{fd, short(writing ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&wait, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n =
            writing ? ::send(fd, data, size, MSG_NOSIGNAL) : ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool Available() {
    return !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

QString FocusedOutput(QString* error) {
    const QString failure = QStringLiteral("sway 没有告知当前的屏幕");
    *error = failure;
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0 ||
        ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};

    // The header: the magic, then the payload's length and the message's
    // type in the machine's own byte order.
    QElapsedTimer clock;
    clock.start();
    QByteArray request(kMagic, sizeof kMagic - 1);
    const quint32 fields[] = {0, kGetOutputs};
    request.append(reinterpret_cast<const char*>(fields), sizeof fields);
    if (!Transfer(socket.fd(), request.data(), size_t(request.size()), true, clock))
        return {};
    QByteArray header(int(sizeof kMagic - 1 + sizeof fields), Qt::Uninitialized);
    if (!Transfer(socket.fd(), header.data(), size_t(header.size()), false, clock) ||
        !header.startsWith(kMagic))
        return {};
    quint32 reply[2];
    std::memcpy(reply, header.constData() + sizeof kMagic - 1, sizeof reply);
    if (reply[1] != kGetOutputs || reply[0] > (1u << 24))
        return {};
    QByteArray payload(int(reply[0]), Qt::Uninitialized);
    if (!Transfer(socket.fd(), payload.data(), size_t(payload.size()), false, clock))
        return {};

    for (const QJsonValue& output : QJsonDocument::fromJson(payload).array()) {
        const QJsonObject o = output.toObject();
        if (o.value(QStringLiteral("focused")).toBool() &&
            o.value(QStringLiteral("active")).toBool(true)) {
            error->clear();
            return o.value(QStringLiteral("name")).toString();
        }
    }
    return {};
}

} // namespace SwayIpc
