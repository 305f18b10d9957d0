#pragma once

#include "desktop/ScreenGrabber.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class KWinScreenShot2Grabber;

// Reads the screen the first way this desktop allows, found once: the
// wlroots screen copy (sway and its kin), KWin's ScreenShot2 where KWin
// serves us, the desktop's Screenshot portal (GNOME and others). The look
// starts with the event loop, or with the first grab if that comes sooner,
// and never holds the event loop; grabs asked for meanwhile wait for it and
// then go the way found. Where
// there is no way, every grab fails with the same message, marked as lasting;
// a new look is taken now and then, so a desktop that gains a way is used.
class WaylandScreenGrabber final : public QObject, public ScreenGrabber {
    Q_OBJECT
public:
    enum class Way { None, Screencopy, KWin, Portal };
    Q_ENUM(Way)
    // How long after a fruitless look the next may start.
    static constexpr std::chrono::seconds kLookAgainAfter{10};

    explicit WaylandScreenGrabber(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    ~WaylandScreenGrabber() override;

    QRect PrimaryRect() override;
    bool CanIncludePointer() const override;
    int AccuracyMs() const override;
    void Grab(QImage& target, bool includePointer, Done done) override;
    void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer, Done done) override;
    void UserAsks() override { m_userAsks = true; }
    // What the way taken says; nothing before the first look ends.
    QString CannotTake(ScreenChoice screens) const override;
    int PrepareLeadMs() override;
    void Prepare(bool includePointer) override;
    void ReleaseMemory(QImage& target) override;

    // The way taken; None while the first look runs or when there is none.
    Way Taken() const { return m_way; }
    bool Looking() const { return m_looking; }

signals:
    // A look at the desktop ended with `way` (None: nothing works).
    void Looked(WaylandScreenGrabber::Way way);

private:
    struct Pending {
        QImage* target;
        ScreenChoice screens;
        bool includePointer;
        Done done;
        bool userAsks = false;
    };

    void Look();
    void LookAtKWin();
    void LookAtPortal();
    void Take(Way way, std::unique_ptr<ScreenGrabber> grabber);
    void Flush();
    QString NoWay() const;

    QDBusConnection m_bus;
    Way m_way = Way::None;
    std::unique_ptr<ScreenGrabber> m_grabber;
    // KWin's grabber while it is asked whether it serves us.
    std::unique_ptr<KWinScreenShot2Grabber> m_kwin;
    bool m_looking = false;
    bool m_flushing = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastLook;
    // Why KWin would not serve us, when that is worth telling.
    QString m_kwinRefusal;
    std::deque<Pending> m_pending;
    bool m_userAsks = false;
};
