#pragma once

#include "desktop/ScreenGrabber.h"
#include "desktop/wayland/GrabQueue.h"
#include "desktop/wayland/PortalRequest.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <set>

// The primary screen through the desktop's Screenshot portal, without a
// dialog. The portal writes a picture file and answers later; we read it,
// remove it and hand over its pixels. One request at a time: some portals
// name their files by the second, and GNOME shows at most one question.
// GNOME asks the user once whether programs may take screenshots; until the
// question is answered no answer comes, so a shot gives up after `timeout`,
// and the first time it does the message says what to answer. Until a shot
// works again, later failures (GNOME refuses at once while its question is
// open) repeat those words, marked as lasting, so they are told once.
// The portal draws no pointer.
class PortalScreenshotGrabber final : public QObject, public ScreenGrabber {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

    explicit PortalScreenshotGrabber(QDBusConnection bus = QDBusConnection::sessionBus(),
                                     std::chrono::milliseconds timeout = kDefaultTimeout,
                                     QObject* parent = nullptr);
    ~PortalScreenshotGrabber() override;

    QRect PrimaryRect() override;
    bool CanIncludePointer() const override { return false; }
    void Grab(QImage& target, bool includePointer, Done done) override;
    void ReleaseMemory(QImage& target) override;

private:
    void Send();
    void OnTimeout();
    void Answered(PortalRequest* request, const PortalRequest::Answer& answer);
    void Finish(const QString& error);

    QDBusConnection m_bus;
    QTimer m_timer;
    GrabQueue m_queue;
    PortalRequest* m_current = nullptr;
    // Requests given up on whose answer may still come (after the user
    // allowed screenshots): their files are removed when it does.
    std::set<PortalRequest*> m_abandoned;
    bool m_hintGiven = false;
    // The failure told with the hint, while the user's answer is awaited.
    QString m_awaiting;
    QSize m_lastSize;
};
