#include "desktop/wayland/KWinScreenShot2Grabber.h"

#include "common/Clock.h"
#include "desktop/wayland/PrimaryScreen.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kInterface = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kNoAuthorized = QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized");
// KWin answers in well under a second; a stuck compositor must not hold
// the queue for ever.
constexpr int kTimeoutMs = 10000;

QString Failed(const QString& why) {
    return QStringLiteral("截取屏幕失败 (KWin): ") + why;
}

bool SameLayoutAsRgb32(uint format) {
    // 32 bits a pixel, blue first in memory: the bytes are RGB32's.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

KWinScreenShot2Grabber::KWinScreenShot2Grabber(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)),
      m_queue([this](const GrabQueue::Job& job) { Send(job); }) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("%1 秒内没有送来图像").arg(kTimeoutMs / 1000)); });
}

KWinScreenShot2Grabber::~KWinScreenShot2Grabber() {
    m_queue.Clear();
    ClosePipe();
}

void KWinScreenShot2Grabber::Probe(ProbeAnswer answer) {
    Grab(m_probeImage, false, [this, answer](const Result& result) {
        const QString errorName = m_lastErrorName;
        m_probeImage = QImage();
        if (result.image)
            answer(Availability::Works, {});
        else if (errorName == kNoAuthorized)
            answer(Availability::NotAuthorized, result.error);
        else
            answer(Availability::Missing, result.error);
    });
}

QRect KWinScreenShot2Grabber::PrimaryRect() {
    return PrimaryScreen::Pixels();
}

void KWinScreenShot2Grabber::Grab(QImage& target, bool includePointer, Done done) {
    GrabScreens(target, ScreenChoice::Primary, includePointer, std::move(done));
}

void KWinScreenShot2Grabber::GrabScreens(QImage& target, ScreenChoice screens, bool includePointer,
                                         Done done) {
    m_queue.Push(target, includePointer, std::move(done), screens);
}

void KWinScreenShot2Grabber::ReleaseMemory(QImage& target) {
    target = QImage();
    m_pixels = QByteArray();
}

void KWinScreenShot2Grabber::Send(const GrabQueue::Job& job) {
    m_lastErrorName.clear();
    m_results.clear();
    m_received = 0;
    m_eof = false;
    m_replied = false;
    m_repliedAt = QDateTime();
    // Qt's call on a bus it could not reach would never finish.
    if (!m_bus.isConnected()) {
        Fail(QStringLiteral("没有会话总线 (D-Bus)"));
        return;
    }

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        Fail(QStringLiteral("无法创建管道: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    m_readFd = fds[0];
    // A wider pipe wakes us a few times a shot rather than a hundred (the
    // default 64 KiB against 8 MB a screen); refused sizes keep the default.
    ::fcntl(m_readFd, F_SETPIPE_SZ, 1 << 20);
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KWinScreenShot2Grabber::ReadPipe);

    const QVariantMap options{{QStringLiteral("include-cursor"), job.includePointer},
                              {QStringLiteral("native-resolution"), true}};
    // The screen Qt calls primary, by its output name; KWin's active screen
    // when Qt does not know the name.
    const QString name = job.screens == ScreenChoice::Primary ? PrimaryScreen::Name() : QString();
    QString method = QStringLiteral("CaptureActiveScreen");
    if (job.screens == ScreenChoice::All)
        method = QStringLiteral("CaptureWorkspace");
    else if (!name.isEmpty())
        method = QStringLiteral("CaptureScreen");
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    if (!name.isEmpty())
        call << name;
    {
        // Our copy of the write end goes once the call is sent, so the end
        // of the pixels shows as the end of the pipe.
        const QDBusUnixFileDescriptor writeEnd(fds[1]);
        ::close(fds[1]);
        call << options << QVariant::fromValue(writeEnd);
    }
    m_timer.start();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kTimeoutMs), this);
    call = QDBusMessage();
    const quint64 serial = ++m_serial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (serial != m_serial || m_readFd < 0)
                    return; // a call given up on
                const QDBusPendingReply<QVariantMap> reply = *w;
                if (reply.isError()) {
                    m_lastErrorName = reply.error().name();
                    Fail(m_lastErrorName == kNoAuthorized
                             ? QStringLiteral("KWin 不允许本程序截屏 (需要安装本程序的桌面文件)")
                             : reply.error().message());
                    return;
                }
                m_results = reply.value();
                m_replied = true;
                m_repliedAt = Clock::Now();
                Complete();
            });
}

void KWinScreenShot2Grabber::ReadPipe() {
    for (;;) {
        if (m_pixels.size() - m_received < 65536)
            m_pixels.resize(std::max<qsizetype>(m_pixels.size() * 2, m_received + (1 << 20)));
        const ssize_t n = ::read(m_readFd, m_pixels.data() + m_received,
                                 static_cast<size_t>(m_pixels.size() - m_received));
        if (n > 0) {
            m_received += n;
            continue;
        }
        if (n == 0) {
            m_eof = true;
            m_notifier->setEnabled(false);
            Complete();
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            Fail(
                QStringLiteral("读管道失败: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
}

void KWinScreenShot2Grabber::ClosePipe() {
    // Called from the notifier's own signal too: it goes later, quiet now.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_readFd >= 0)
        ::close(m_readFd);
    m_readFd = -1;
}

void KWinScreenShot2Grabber::Complete() {
    if (!m_eof || !m_replied)
        return;
    m_timer.stop();
    ClosePipe();
    const int width = m_results.value(QStringLiteral("width")).toInt();
    const int height = m_results.value(QStringLiteral("height")).toInt();
    const int stride = m_results.value(QStringLiteral("stride")).toInt();
    const uint format = m_results.value(QStringLiteral("format")).toUInt();
    if (m_results.value(QStringLiteral("type")).toString() != QStringLiteral("raw") || width <= 0 ||
        height <= 0 || format == QImage::Format_Invalid || format >= QImage::NImageFormats ||
        stride < QImage(1, 1, static_cast<QImage::Format>(format)).depth() / 8 * width ||
        m_received < qsizetype(stride) * height) {
        Fail(QStringLiteral("KWin 送来的图像不完整 (%1x%2, 行宽 %3, 格式 %4, %5 字节)")
                 .arg(width)
                 .arg(height)
                 .arg(stride)
                 .arg(format)
                 .arg(m_received));
        return;
    }
    QImage& target = *m_queue.Front().target;
    const QImage::Format kRgb32 = QImage::Format_RGB32;
    const auto* src = reinterpret_cast<const uchar*>(m_pixels.constData());
    if (SameLayoutAsRgb32(format)) {
        // The picture's memory is reused while the screen keeps its size.
        if (target.size() != QSize(width, height) || target.format() != kRgb32)
            target = QImage(width, height, kRgb32);
        const auto rowBytes = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(target.scanLine(y), src + qsizetype(stride) * y, rowBytes);
    } else {
        target = QImage(src, width, height, stride, static_cast<QImage::Format>(format))
                     .convertToFormat(kRgb32);
    }
    // The workspace spans every screen; the active screen is one of them.
    qreal scale = PrimaryScreen::Scale(target.size());
    if (m_queue.Front().screens == ScreenChoice::All)
        scale = PrimaryScreen::DesktopScale(target.size());
    else if (m_queue.Front().screens == ScreenChoice::UnderPointer)
        scale = PrimaryScreen::ScaleOfSome(target.size());
    m_queue.Finish({}, m_queue.Front().includePointer, false, scale, m_repliedAt);
}

void KWinScreenShot2Grabber::Fail(const QString& why) {
    m_timer.stop();
    ClosePipe();
    m_queue.Finish(Failed(why));
}
