#include "desktop/wayland/GrabQueue.h"

void GrabQueue::Push(QImage& target, bool includePointer, ScreenGrabber::Done done,
                     ScreenChoice screens) {
    m_jobs.push_back(Job{&target, includePointer, std::move(done), screens});
    StartNext();
}

void GrabQueue::StartNext() {
    if (m_inFlight || m_jobs.empty())
        return;
    m_inFlight = true;
    m_start(m_jobs.front());
}

void GrabQueue::Finish(const QString& error, bool pointerDrawn, bool lasting, qreal scale,
                       const QDateTime& readAt) {
    if (!m_inFlight || m_jobs.empty())
        return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_inFlight = false;
    ScreenGrabber::Result result;
    result.image = error.isEmpty() ? job.target : nullptr;
    result.pointerDrawn = error.isEmpty() && pointerDrawn;
    result.error = error;
    result.lasting = !error.isEmpty() && lasting;
    result.scale = scale;
    result.readAt = readAt;
    // `done` may ask for the next grab itself; the queue keeps the order.
    if (job.done)
        job.done(result);
    StartNext();
}

void GrabQueue::Clear() {
    m_jobs.clear();
    m_inFlight = false;
}
