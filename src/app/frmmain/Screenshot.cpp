// One shot: its description at the moment it is asked for, then the primary
// screen with the pointer, and the picture composed and written by capture/;
// and the manual shot.
#include "app/ufrmMain.h"

#include "capture/ShotFiles.h"
#include "capture/ShotWriter.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "settings/Conversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString kNoPointer = QStringLiteral("此桌面上的截屏方式无法包含鼠标指针");

} // namespace

void TfrmMain::CaptureScreen(ShotOrigin origin) {
    const bool scheduled = origin == ShotOrigin::Schedule;
    if (scheduled && std::any_of(m_shotRequests.begin(), m_shotRequests.end(),
                                 [](const ShotRequest& r) { return r.scheduled; })) {
        // The desktop is still reading the screen for an earlier tick: one
        // scheduled read waits at most, and a picture taken later would not
        // show this tick's moment. Said quietly, and not over a failure
        // that is being told.
        if (m_lastingFailureTold.isEmpty())
            SetMessage(QStringLiteral(" 本次定时截屏已跳过: 上一次读取屏幕尚未完成"));
        return;
    }
    ShotRequest request;
    request.openFolder = std::exchange(m_nextShotOpensFolder, false);
    request.scheduled = scheduled;
    // Everything the picture needs is fixed now, however long the screen
    // takes to arrive.
    request.spec = DescribeShot();
    request.id = ++m_lastShotId;
    const quint64 id = request.id;
    // The user's shots go one after another; none waits for a scheduled one.
    const bool userWaiting =
        !scheduled && std::any_of(m_shotRequests.begin(), m_shotRequests.end(),
                                  [](const ShotRequest& r) { return !r.scheduled; });
    m_shotRequests.push_back(std::move(request));
    if (!userWaiting)
        StartGrab(id);
}

ShotSpec TfrmMain::DescribeShot() const {
    ShotSpec spec;
    spec.stamp = FShotTime;
    spec.clock = Clock::Now();
    spec.root = FRootPath;
    spec.picType = cbbPicType->currentText();
    spec.quality = edtPicQuality->text();
    spec.includePointer = chkIncludeCur->isChecked();
    spec.mark = CurrentMark();
    spec.mark.horMargin = StrToInt(edtMarkHorPix->text());
    spec.mark.verMargin = StrToInt(edtMarkVerPix->text());
    return spec;
}

void TfrmMain::StartGrab(quint64 id) {
    const auto it = std::find_if(m_shotRequests.begin(), m_shotRequests.end(),
                                 [id](const ShotRequest& r) { return r.id == id; });
    // The one reused canvas, unless another grab is filling it.
    const bool mainBusy =
        std::any_of(m_shotRequests.begin(), m_shotRequests.end(),
                    [this](const ShotRequest& r) { return r.canvas == FShotBitmap.get(); });
    if (mainBusy && !m_spareShot)
        m_spareShot = std::make_unique<ShotBitmap>();
    it->canvas = mainBusy ? m_spareShot.get() : FShotBitmap.get();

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
        std::list<ShotRequest>& requests;
        std::list<ShotRequest>::iterator request;
        Call& call;
        ~DropIfThrown() {
            if (!call.returned) {
                call.abandoned = true;
                requests.erase(request);
            }
        }
    } dropIfThrown{m_shotRequests, it, *call};
    // The grabber fills the canvas's picture; while the screen keeps its
    // size it wraps the same memory every time, and nothing else holds a
    // reference to it, so drawing on it later never copies it.
    m_platform.grabber->Grab(
        it->canvas->image, it->spec.includePointer,
        [this, call, alive, id](const ScreenGrabber::Result& result) {
            if (call->abandoned)
                return;
            if (!call->returned) {
                call->early = result;
                return;
            }
            // The window went, or closed and dropped its requests.
            if (alive.expired() || std::none_of(m_shotRequests.begin(), m_shotRequests.end(),
                                                [id](const ShotRequest& r) { return r.id == id; }))
                return;
            Guard([&] { FinishShot(id, result); });
            Guard([this] { RefreshPreview(); });
            StartQueuedGrabs();
        });
    call->returned = true;
    if (call->early)
        FinishShot(id, *call->early);
}

void TfrmMain::StartQueuedGrabs() {
    for (;;) {
        const auto user = [](const ShotRequest& r) { return !r.scheduled; };
        const auto first = std::find_if(m_shotRequests.begin(), m_shotRequests.end(), user);
        if (first == m_shotRequests.end() || first->canvas)
            return;
        // Each shot's failure is its own; the rest still go.
        Guard([&] { StartGrab(first->id); });
    }
}

void TfrmMain::FinishShot(quint64 id, const ScreenGrabber::Result& result) {
    const auto it = std::find_if(m_shotRequests.begin(), m_shotRequests.end(),
                                 [id](const ShotRequest& r) { return r.id == id; });
    ShotRequest request = std::move(*it);
    m_shotRequests.erase(it);
    // The spare canvas serves a rare overlap: its picture goes at once.
    struct ReleaseSpare {
        ShotBitmap* canvas;
        ShotBitmap* spare;
        ~ReleaseSpare() {
            if (canvas == spare)
                canvas->image = QImage();
        }
    } releaseSpare{request.canvas, m_spareShot.get()};

    if (!result.error.isEmpty() || !result.image) {
        const QString error =
            result.error.isEmpty() ? QStringLiteral("截取屏幕失败") : result.error;
        if (result.lasting) {
            // Told once, in the status bar and one box; the schedule goes on
            // trying quietly and speaks again only when the failure changes.
            SetMessage(error);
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
    const qint64 lateMs = request.spec.clock.msecsTo(readAt);
    if (lateMs > m_platform.grabber->AccuracyMs()) {
        if (request.scheduled) {
            SetMessage(QStringLiteral(" 本次定时截屏已跳过: 桌面 %1 秒后才读取屏幕")
                           .arg(double(lateMs) / 1000.0, 0, 'f', 1));
            return;
        }
        request.spec.Restamp(readAt);
    }

    const DrawnMark mark =
        WriteShot(*request.canvas, request.spec, *FJpeg, FSavePath, result.scale);
    FMarkText = mark.text;
    FMarkX = mark.at.x();
    FMarkY = mark.at.y();
    // Every shot brings the preview up to date, its time part included.
    RefreshPreview();

    SetMessage(QStringLiteral(" 截屏成功 (时间: ") +
               FormatDateTime(m_formats.longTimeFormat, Clock::Now(), m_formats) +
               QLatin1Char(')'));
    if (request.spec.includePointer && !result.pointerDrawn)
        NotePointerSupport();
    if (request.openFolder) {
        // The folder the picture went into.
        FSavePath = request.spec.DayFolder();
        m_platform.shell->Open(FSavePath);
    }
}

void TfrmMain::NotePointerSupport() {
    // Said once, where the user looks for it: at the option and in the
    // status bar.
    if (m_pointerNoted || m_platform.grabber->CanIncludePointer())
        return;
    m_pointerNoted = true;
    chkIncludeCur->setToolTip(kNoPointer);
    SetMessage(Message().isEmpty() ? kNoPointer : Message() + QStringLiteral("; ") + kNoPointer);
}

void TfrmMain::BuildTodayPath() {
    // Today by the clock, for the folder commands. A shot's own day folder
    // is fixed when it is asked for (ShotSpec::DayFolder): the clock's date
    // then, not its stamp's, so a shot of a chain stamped just before
    // midnight and asked for after it is filed under the new day.
    FSavePath = DayFolder(FRootPath, Clock::Date());
}

void TfrmMain::ReleaseShotMemory() {
    // The picture of a grab in flight must stay.
    if (!m_shotRequests.empty())
        return;
    // The screen picture and the encoded file are only needed during a shot;
    // between shots far apart their pages go back to the system (8 MB and up
    // to 1 MB at 1920x1080), and the next shot takes them again.
    m_platform.grabber->ReleaseMemory(FShotBitmap->image);
    FJpeg->ReleaseBuffer();
}

void TfrmMain::btnCapClick() {
    showMinimized();
    QThread::msleep(10);
    FShotTime = Clock::Now();
    // The day's folder opens once the picture is in it.
    m_nextShotOpensFolder = true;
    CaptureScreen();
}
