#pragma once

#include "desktop/Platform.h"
#include "support/TestSupport.h"

#include <QRasterWindow>
#include <QStringList>
#include <functional>
#include <memory>

class TfrmMain;

// The privacy options through the real window on a desktop's own platform
// (CreatePlatform): the schedule's ticks given by hand, a window of the
// test's own brought to the front, the pictures counted in the settings'
// folder. The same scenarios run on X11, in Wayland desktops and on
// Windows.
class PrivacyDesktop {
public:
    // A window of the test's own, drawing nothing.
    class FrontWindow final : public QRasterWindow {
    protected:
        void paintEvent(QPaintEvent*) override {}
    };

    // A window on `platform` with its schedule running at interval 2 and
    // the settings `more`.
    std::unique_ptr<TfrmMain> MakeWindow(Platform platform, const QStringList& more);
    // Two ticks: the second shoots.
    void Interval(TfrmMain& w);
    // The pictures once every grab asked for has finished (a compositor's
    // finish later); -1 when they do not.
    int PicturesWritten(TfrmMain& w);
    // Ticks until `expected` pictures are written, for up to 5 s; whether
    // exactly that many were.
    bool PictureComes(TfrmMain& w, int expected);
    // The platform the scenarios' windows run on: the desktop's own unless
    // a test gives another.
    std::function<Platform()> makePlatform = [] { return CreatePlatform(); };
    // The error boxes the window showed.
    QStringList& Errors() { return m_fx->errors; }
    // Brings `window` to the front titled `title` and waits until the
    // desktop says so.
    static bool InFront(FrontWindow& window, const QString& title);

    // A window of the list in front keeps the scheduled pictures out, with
    // the reason in the status bar, and refuses a user's shot; retitled to
    // something else, or behind another window, it lets them through again.
    void ListedWindowInFront();
    // A window retitled to one of the list while the screen is read drops
    // that picture.
    void TitleChangedDuringTheGrab();
    // `lock(w, true)` locks the session the desktop's way, `lock(w, false)`
    // unlocks it; true when done. While locked no scheduled picture is
    // taken, the status bar says why and the countdown shows the pause; after
    // the unlock the schedule goes on.
    void LockPausesTheSchedule(const std::function<bool(TfrmMain&, bool)>& lock);
    // Idle as the desktop tells it, three "minutes" being three seconds
    // without input (SecondsForMinutes); `pressKey` types a key the desktop's
    // way, which ends the pause.
    void IdleOnTheDesktop(const std::function<bool()>& pressKey);

private:
    std::unique_ptr<WindowFixture> m_fx;
};

// The desktop's own session state, with the idle watch's minutes taken as
// seconds: the desktop's own idle notices after real time without input,
// and real input ending them, in a test's time.
class SecondsForMinutes final : public SessionState {
public:
    explicit SecondsForMinutes(std::unique_ptr<SessionState> real) : m_real(std::move(real)) {
        connect(m_real.get(), &SessionState::LockedChanged, this, &SessionState::LockedChanged);
        connect(m_real.get(), &SessionState::IdleChanged, this, &SessionState::IdleChanged);
    }
    Support LockSupport() override { return m_real->LockSupport(); }
    Support IdleSupport() override { return m_real->IdleSupport(); }
    void WatchLock(bool on) override { m_real->WatchLock(on); }
    bool Locked() override { return m_real->Locked(); }
    void WatchIdle(qint64 ms) override { m_real->WatchIdle(ms / 60); }
    bool Idle() const override { return m_real->Idle(); }

private:
    std::unique_ptr<SessionState> m_real;
};

// The desktop's own grab, with something done between reading the screen
// and handing the picture on (for grabs that finish before Grab returns).
class GrabberBetween final : public ScreenGrabber {
public:
    GrabberBetween(std::unique_ptr<ScreenGrabber> real, std::function<void()> between)
        : m_real(std::move(real)), m_between(std::move(between)) {}
    QRect PrimaryRect() override { return m_real->PrimaryRect(); }
    bool CanIncludePointer() const override { return m_real->CanIncludePointer(); }
    int AccuracyMs() const override { return m_real->AccuracyMs(); }
    void Grab(QImage& target, bool includePointer, Done done) override {
        m_real->Grab(target, includePointer, [this, done](const Result& result) {
            m_between();
            done(result);
        });
    }
    void ReleaseMemory(QImage& target) override { m_real->ReleaseMemory(target); }

private:
    std::unique_ptr<ScreenGrabber> m_real;
    std::function<void()> m_between;
};
