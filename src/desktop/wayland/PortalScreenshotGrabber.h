#pragma once

#include "desktop/ScreenGrabber.h"
#include "desktop/wayland/PortalRequest.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>

// The primary screen (or every screen) through the desktop's Screenshot portal, without a
// dialog. The portal writes a picture file and answers later; we read it,
// remove it and hand over its pixels. One request at a time: some portals
// name their files by the second, and GNOME shows at most one question.
// GNOME asks the user once whether programs may take screenshots, and no
// answer comes until the question is answered. So a request that has gone
// unanswered for longer than an answer normally takes is not asked again:
// grabs asked meanwhile wait for its answer, each for `timeout` at most, and
// share its picture. The first grab that gives up says what to answer;
// until a shot works again, later failures repeat those words, marked as
// lasting, so they are told once. The portal waits for its question only
// so long (xdg-desktop-portal: 25 s, D-Bus's default call timeout); then
// GNOME 43's never answers the request, and GNOME 48's answers it with a
// failure, even when the user answers the question still on the screen. A
// request that old is closed, a failure that late taken for the same; from
// then on a scheduled grab fails at once with words that say so, and only
// a grab the user asks for poses the question again, so that no new
// question turns up every half minute while nobody is there. The portal
// draws no pointer. A request still open when the grabber goes is closed:
// no one waits for its answer.
class PortalScreenshotGrabber final : public QObject, public ScreenGrabber {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    static constexpr std::chrono::milliseconds kPortalGivesUp{25000};

    explicit PortalScreenshotGrabber(QDBusConnection bus = QDBusConnection::sessionBus(),
                                     std::chrono::milliseconds timeout = kDefaultTimeout,
                                     std::chrono::milliseconds portalGivesUp = kPortalGivesUp,
                                     QObject* parent = nullptr);
    ~PortalScreenshotGrabber() override;

    QRect PrimaryRect() override;
    bool CanIncludePointer() const override { return false; }
    void Grab(QImage& target, bool includePointer, Done done) override;
    void UserAsks() override { m_userAsks = true; }
    // All: the portal's picture as it is, every screen. UnderPointer: the
    // portal does not tell, and Qt knows the pointer only over its own
    // windows; with one screen it is that one.
    void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer, Done done) override;
    QString CannotTake(ScreenChoice screens) const override;
    void ReleaseMemory(QImage& target) override;

private:
    struct Waiting {
        QImage* target = nullptr;
        bool all = false; // every screen, not the primary's part
        Done done;
        std::chrono::steady_clock::time_point deadline;
        // Served by the request in flight; otherwise waits for the next one.
        bool served = false;
    };

    void Send();
    void OnTimeout();
    void ArmTimer();
    void Answered(PortalRequest* request, const PortalRequest::Answer& answer);
    // Ends the grabs the request in flight served, with `error` or, when
    // empty, with `picture`; then sends the next request if anyone waits.
    void FinishServed(const QString& error, QImage picture);
    void Fail(Waiting waiting, const QString& error);
    // The request in flight is past the portal's patience: closed, and every
    // grab waiting fails with what the user can do.
    void GiveUpQuestion();
    // The question is gone unanswered: every grab waiting fails with
    // `message`, and so does every scheduled one until a user's grab has
    // asked anew.
    void QuestionDropped(const QString& message);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_portalGivesUp;
    QTimer m_timer;
    std::deque<Waiting> m_waiting;
    PortalRequest* m_current = nullptr;
    QElapsedTimer m_sent; // since m_current went out
    bool m_hintGiven = false;
    // The failure told with the hint, while the user's answer is awaited.
    QString m_awaiting;
    // The question went unanswered: only a user's grab asks again.
    bool m_questionDropped = false;
    bool m_userAsks = false;
    QSize m_lastSize;
};
