#pragma once

#include "app/ShotCheck.h"
#include "capture/ShotOrder.h"
#include "capture/ShotWriter.h"
#include "desktop/Platform.h"

#include <QImage>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class JpegEncoder;
class ShotBitmap;

// The shots asked for and not yet written: at most one scheduled shot, and
// the user's, whose grabs go one after another. It holds the canvases the
// grabs fill and the encoder, and writes each picture by its description;
// what the window shows of it goes through the callbacks below.
class ShotQueue final {
public:
    using Origin = ShotOrigin;
    using Verdict = ShotVerdict;

    // Adds a party to every shot's path, asked after those added before
    // (the caller keeps it alive while the queue lives).
    void AddCheck(ShotCheck* check) { m_checks.push_back(check); }

    // What the window shows. Each may stay empty.
    std::function<void(const QString&)> message;    // the status bar's message
    std::function<void(const DrawnMark&)> drawn;    // a picture written, with its mark
    std::function<void(const QString&)> openFolder; // the folder a picture went into
    std::function<void()> pointerUnsupported;       // once: the pointer cannot be shown
    std::function<void()> settled;                  // a grab that finished late is done with

    explicit ShotQueue(ScreenGrabber* grabber);
    ~ShotQueue();
    ShotQueue(const ShotQueue&) = delete;
    ShotQueue& operator=(const ShotQueue&) = delete;

    // Asks for a shot described by `describe` now. A scheduled shot is
    // skipped while an earlier scheduled grab is still reading the screen.
    // Errors of a grab that finishes before this returns go to the caller.
    void Ask(Origin origin, const std::function<ShotOrder()>& describe);
    // The next shot asked for opens its day's folder once written.
    void OpenFolderAfterNext() { m_nextOpensFolder = true; }
    // No shot waits for its screen.
    bool Idle() const { return m_requests.empty(); }
    // Says once, through pointerUnsupported, that grabs here cannot show the
    // pointer.
    void NotePointerSupport();
    // Between shots far apart: the picture's and the encoder's memory go
    // back to the system (not while a grab fills the picture).
    void ReleaseMemory();
    // The window closes: shots not yet written are dropped, and the memory
    // goes, except the picture a grab in flight still fills.
    void Close();
    bool Closed() const { return !m_jpeg && !m_canvas; }

    // The canvas every shot reuses; the watermark layout measures with it.
    ShotBitmap& Canvas() { return *m_canvas; }
    const QImage& Picture() const;
    JpegEncoder& Jpeg() { return *m_jpeg; }
    // Where the last picture went (its day folder while it was being made).
    const QString& SavePath() const { return m_savePath; }

private:
    struct Request;
    void StartGrab(quint64 id);
    // Sends the user's shots that waited for an earlier one of theirs.
    void StartQueuedGrabs();
    void Finish(quint64 id, const ScreenGrabber::Result& result);
    void Say(const QString& text) const;

    ScreenGrabber* m_grabber;
    std::unique_ptr<ShotBitmap> m_canvas;
    // A second canvas, for a user's shot asked while a scheduled grab fills
    // the first; made when first needed.
    std::unique_ptr<ShotBitmap> m_spare;
    std::unique_ptr<JpegEncoder> m_jpeg;
    std::vector<ShotCheck*> m_checks;
    std::list<Request> m_requests;
    quint64 m_lastId = 0;
    bool m_nextOpensFolder = false;
    bool m_pointerNoted = false;
    // A lasting capture failure already told; empty once a shot succeeds.
    QString m_lastingFailureTold;
    QString m_savePath;
    // Expires with the queue: a grab finishing after it does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
