#pragma once

#include "desktop/ScreenGrabber.h"
#include "desktop/wayland/GrabQueue.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class QSocketNotifier;

// The primary screen (or the screens chosen) through KWin's ScreenShot2 interface: KWin writes raw
// pixels into a pipe we hand it and describes them (size, stride, QImage
// format) in its reply. Both arrive while the event loop runs. KWin draws
// the pointer when asked. It serves only programs whose desktop entry names
// the interface in X-KDE-DBUS-Restricted-Interfaces and whose Exec is the
// program's absolute path; others get NoAuthorized, which Probe reports so
// that another way can be taken.
class KWinScreenShot2Grabber final : public QObject, public ScreenGrabber {
    Q_OBJECT
public:
    enum class Availability { Works, NotAuthorized, Missing };
    using ProbeAnswer = std::function<void(Availability, const QString& detail)>;

    explicit KWinScreenShot2Grabber(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    QObject* parent = nullptr);
    ~KWinScreenShot2Grabber() override;

    // Takes one picture to learn whether KWin serves us; answers later.
    void Probe(ProbeAnswer answer);

    QRect PrimaryRect() override;
    bool CanIncludePointer() const override { return true; }
    void Grab(QImage& target, bool includePointer, Done done) override;
    // All: KWin's whole workspace. UnderPointer: KWin's active screen, the
    // one under the pointer while "active screen follows mouse" is on, as
    // it is unless changed.
    void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer, Done done) override;
    QString CannotTake(ScreenChoice) const override { return {}; }
    void ReleaseMemory(QImage& target) override;

private:
    void Send(const GrabQueue::Job& job);
    void ReadPipe();
    void ClosePipe();
    void Complete();
    void Fail(const QString& why);

    QDBusConnection m_bus;
    GrabQueue m_queue;
    QTimer m_timer;
    // Tells the reply of the call in flight from a late one given up on.
    quint64 m_serial = 0;
    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    // Pixels as they came through the pipe; kept between shots.
    QByteArray m_pixels;
    qsizetype m_received = 0;
    bool m_eof = false;
    bool m_replied = false;
    // KWin replies once it has the picture; the pixels follow through the
    // pipe, which at large sizes takes a good while longer.
    QDateTime m_repliedAt;
    QVariantMap m_results;
    QString m_lastErrorName;
    QImage m_probeImage;
};
