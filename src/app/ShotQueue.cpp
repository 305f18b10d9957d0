#include "app/ShotQueue.h"

#include "app/ErrorGuard.h"
#include "capture/JpegEncoder.h"
#include "capture/ShotBitmap.h"
#include "common/AppError.h"
#include "common/Clock.h"

#include <algorithm>
#include <optional>
#include <utility>

// A shot from the moment it is asked for (a tick, the button, a hotkey)
// until its picture is written; the screen itself may arrive later.
struct ShotQueue::Request {
    quint64 id = 0;
    ShotOrder order;
    Origin origin = Origin::User;
    bool openFolder = false; // the manual shot opens the day's folder
    // The canvas its grab fills; null until the grab is asked for.
    ShotBitmap* canvas = nullptr;
    bool Scheduled() const { return origin == Origin::Schedule; }
};

ShotVerdict ShotCheck::BeforeGrab(ShotOrigin, const ShotOrder&) {
    return ShotVerdict::Go();
}

ShotVerdict ShotCheck::AfterGrab(ShotOrigin, const ShotOrder&, const QImage&) {
    return ShotVerdict::Go();
}

void ShotCheck::Written(const WrittenPicture&) {}

ShotQueue::ShotQueue(ScreenGrabber* grabber)
    : m_grabber(grabber), m_canvas(std::make_unique<ShotBitmap>()),
      m_jpeg(std::make_unique<JpegEncoder>()) {}

ShotQueue::~ShotQueue() {
    // A grab that finishes while the members go finds no queue.
    m_alive.reset();
}

const QImage& ShotQueue::Picture() const {
    return m_canvas->image;
}

void ShotQueue::Say(const QString& text) const {
    // A check with nothing new to say (a reason told already) leaves the
    // status bar as it is.
    if (message && !text.isEmpty())
        message(text);
}

void ShotQueue::Ask(Origin origin, const std::function<ShotOrder()>& describe) {
    const bool scheduled = origin == Origin::Schedule;
    if (scheduled && std::any_of(m_requests.begin(), m_requests.end(),
                                 [](const Request& r) { return r.Scheduled(); })) {
        // The desktop is still reading the screen for an earlier tick: one
        // scheduled read waits at most, and a picture taken later would not
        // show this tick's moment. Said quietly, and not over a failure
        // that is being told.
        if (m_lastingFailureTold.isEmpty())
            Say(QStringLiteral(" 本次定时截屏已跳过: 上一次读取屏幕尚未完成"));
        return;
    }
    Request request;
    request.openFolder = std::exchange(m_nextOpensFolder, false);
    request.origin = origin;
    // Everything the picture needs is fixed now, however long the screen
    // takes to arrive.
    request.order = describe();
    for (ShotCheck* check : m_checks) {
        const Verdict verdict = check->BeforeGrab(origin, request.order);
        if (!verdict.go) {
            Say(verdict.reason);
            return;
        }
    }
    request.id = ++m_lastId;
    const quint64 id = request.id;
    // The user's shots go one after another; none waits for a scheduled one.
    const bool userWaiting =
        !scheduled && std::any_of(m_requests.begin(), m_requests.end(),
                                  [](const Request& r) { return !r.Scheduled(); });
    m_requests.push_back(std::move(request));
    if (!userWaiting)
        StartGrab(id);
}

void ShotQueue::StartGrab(quint64 id) {
    const auto it = std::find_if(m_requests.begin(), m_requests.end(),
                                 [id](const Request& r) { return r.id == id; });
    // The one reused canvas, unless another grab is filling it.
    const bool mainBusy =
        std::any_of(m_requests.begin(), m_requests.end(),
                    [this](const Request& r) { return r.canvas == m_canvas.get(); });
    if (mainBusy && !m_spare)
        m_spare = std::make_unique<ShotBitmap>();
    it->canvas = mainBusy ? m_spare.get() : m_canvas.get();

    // A grab that finishes before Grab returns is finished here, inside the
    // handler that asked, so its errors reach that handler as they always
    // did. One that finishes later is a way in from Qt of its own.
    struct Call {
        bool returned = false;
        bool abandoned = false;
        std::optional<ScreenGrabber::Result> early;
    };
    const auto call = std::make_shared<Call>();
    const std::weak_ptr<bool> alive = m_alive;
    // A grabber that throws instead of reporting must not leave its request
    // behind, where every later shot would wait for it.
    struct DropIfThrown {
        std::list<Request>& requests;
        std::list<Request>::iterator request;
        Call& call;
        ~DropIfThrown() {
            if (!call.returned) {
                call.abandoned = true;
                requests.erase(request);
            }
        }
    } dropIfThrown{m_requests, it, *call};
    // The grabber fills the canvas's picture; while the screen keeps its
    // size it wraps the same memory every time, and nothing else holds a
    // reference to it, so drawing on it later never copies it.
    if (it->origin == Origin::User)
        m_grabber->UserAsks();
    m_grabber->GrabScreens(it->canvas->image, it->order.screens, it->order.includePointer,
                           [this, call, alive, id](const ScreenGrabber::Result& result) {
                               if (call->abandoned)
                                   return;
                               if (!call->returned) {
                                   call->early = result;
                                   return;
                               }
                               // The queue went, or closed and dropped its requests.
                               if (alive.expired() ||
                                   std::none_of(m_requests.begin(), m_requests.end(),
                                                [id](const Request& r) { return r.id == id; }))
                                   return;
                               RunGuarded([&] { Finish(id, result); });
                               if (settled)
                                   RunGuarded(settled);
                               StartQueuedGrabs();
                           });
    call->returned = true;
    if (call->early)
        Finish(id, *call->early);
}

void ShotQueue::StartQueuedGrabs() {
    for (;;) {
        const auto user = [](const Request& r) { return !r.Scheduled(); };
        const auto first = std::find_if(m_requests.begin(), m_requests.end(), user);
        if (first == m_requests.end() || first->canvas)
            return;
        // Each shot's failure is its own; the rest still go.
        RunGuarded([&] { StartGrab(first->id); });
    }
}

void ShotQueue::Finish(quint64 id, const ScreenGrabber::Result& result) {
    const auto it = std::find_if(m_requests.begin(), m_requests.end(),
                                 [id](const Request& r) { return r.id == id; });
    Request request = std::move(*it);
    m_requests.erase(it);
    // The spare canvas serves a rare overlap: its picture goes at once.
    struct ReleaseSpare {
        ShotBitmap* canvas;
        ShotBitmap* spare;
        ~ReleaseSpare() {
            if (canvas == spare)
                canvas->image = QImage();
        }
    } releaseSpare{request.canvas, m_spare.get()};

    if (!result.error.isEmpty() || !result.image) {
        const QString error =
            result.error.isEmpty() ? QStringLiteral("截取屏幕失败") : result.error;
        if (result.lasting) {
            // Told once, in the status bar and one box; the schedule goes on
            // trying quietly and speaks again only when the failure changes.
            Say(error);
            if (std::exchange(m_lastingFailureTold, error) == error)
                return;
        }
        throw AppError(error);
    }
    m_lastingFailureTold.clear();

    // A picture says when its screen was read. Read later than this way
    // allows (a desktop that asked the user first, or hung), a scheduled
    // shot is left out: its moment is gone, and the next tick takes the
    // screen as it is. A user's shot is kept, named and stamped by when its
    // screen was read.
    const QDateTime readAt = result.readAt.isValid() ? result.readAt : Clock::Now();
    // The description's clock is the moment the shot was asked for.
    const qint64 lateMs = request.order.clock.msecsTo(readAt);
    if (lateMs > m_grabber->AccuracyMs()) {
        if (request.Scheduled()) {
            Say(QStringLiteral(" 本次定时截屏已跳过: 桌面 %1 秒后才读取屏幕")
                    .arg(double(lateMs) / 1000.0, 0, 'f', 1));
            return;
        }
        request.order.Restamp(readAt);
    }

    for (ShotCheck* check : m_checks) {
        const Verdict verdict =
            check->AfterGrab(request.origin, request.order, request.canvas->image);
        if (!verdict.go) {
            Say(verdict.reason);
            return;
        }
    }

    WrittenPicture picture;
    picture.mark = WriteShot(*request.canvas, request.order, *m_jpeg, m_savePath, result.scale);
    picture.origin = request.origin;
    picture.path = m_savePath;
    picture.bytes = qint64(m_jpeg->Size());
    // The folder it went into was fixed when the shot was asked for.
    picture.day = request.order.clock.date();
    picture.order = std::move(request.order);
    for (ShotCheck* check : m_checks)
        check->Written(picture);
    if (drawn)
        drawn(picture.mark);
    if (picture.order.includePointer && !result.pointerDrawn)
        NotePointerSupport();
    if (request.openFolder) {
        // The folder the picture went into.
        m_savePath = picture.order.DayFolder();
        if (openFolder)
            openFolder(m_savePath);
    }
}

void ShotQueue::NotePointerSupport() {
    if (m_pointerNoted || m_grabber->CanIncludePointer())
        return;
    m_pointerNoted = true;
    if (pointerUnsupported)
        pointerUnsupported();
}

void ShotQueue::ReleaseMemory() {
    // The picture of a grab in flight must stay.
    if (!m_requests.empty())
        return;
    // The screen picture and the encoded file are only needed during a shot;
    // between shots far apart their pages go back to the system (8 MB and up
    // to 1 MB at 1920x1080), and the next shot takes them again.
    m_grabber->ReleaseMemory(m_canvas->image);
    m_jpeg->ReleaseBuffer();
}

void ShotQueue::Close() {
    // A grab in flight still fills the picture: it stays, and nothing is
    // written when it arrives.
    const bool grabInFlight = !m_requests.empty();
    m_requests.clear();
    if (!grabInFlight)
        m_canvas.reset();
    m_jpeg.reset();
}
