#pragma once

#include "desktop/ScreenGrabber.h"

#include <deque>
#include <functional>

// The grabs a slow grabber was asked for, one in flight at a time and
// finished in the order they were asked for.
class GrabQueue final {
public:
    struct Job {
        QImage* target = nullptr;
        bool includePointer = false;
        ScreenGrabber::Done done;
        ScreenChoice screens = ScreenChoice::Primary;
    };

    // `start` sends the job at the front; it is called again for the next
    // one once the front has finished.
    explicit GrabQueue(std::function<void(const Job&)> start) : m_start(std::move(start)) {}

    void Push(QImage& target, bool includePointer, ScreenGrabber::Done done,
              ScreenChoice screens = ScreenChoice::Primary);
    bool InFlight() const { return m_inFlight; }
    const Job& Front() const { return m_jobs.front(); }
    std::size_t Size() const { return m_jobs.size(); }
    // Ends the job in flight: a filled target on success, else `error`
    // (`lasting`, `scale`, `readAt`: see ScreenGrabber::Result). Then starts
    // the next one, unless `done` already did.
    void Finish(const QString& error, bool pointerDrawn = false, bool lasting = false,
                qreal scale = 1.0, const QDateTime& readAt = {});
    // Drops every job without calling it back (the grabber goes away).
    void Clear();

private:
    void StartNext();

    std::function<void(const Job&)> m_start;
    std::deque<Job> m_jobs;
    bool m_inFlight = false;
};
