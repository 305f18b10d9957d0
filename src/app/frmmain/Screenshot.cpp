// One shot: the request at the moment it is asked for, then the primary
// screen with the pointer, the watermark, and the picture written into the
// day's folder; and the manual shot.
#include "app/ufrmMain.h"

#include "capture/ShotFiles.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "settings/Conversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <optional>
#include <utility>

namespace {

const QString kNoPointer = QStringLiteral("此桌面上的截屏方式无法包含鼠标指针");

} // namespace

void TfrmMain::CaptureScreen() {
    // The stamp, the name, the watermark and the settings are those of this
    // moment, however long the screen takes to arrive.
    ShotRequest request;
    request.openFolder = std::exchange(m_nextShotOpensFolder, false);
    request.stamp = FShotTime;
    request.fileName = ShotFileName(FShotTime, cbbPicType->currentText());
    request.markText = MarkText(FShotTime);
    request.quality = edtPicQuality->text();
    request.includePointer = chkIncludeCur->isChecked();
    m_shotRequests.push_back(std::move(request));
    // One grab at a time: a request while one is in flight waits its turn.
    if (m_shotRequests.size() == 1)
        StartGrab();
}

void TfrmMain::StartGrab() {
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
    // at the front, where every later shot would wait behind it.
    struct DropIfThrown {
        std::deque<ShotRequest>& requests;
        Call& call;
        ~DropIfThrown() {
            if (!call.returned) {
                call.abandoned = true;
                requests.pop_front();
            }
        }
    } dropIfThrown{m_shotRequests, *call};
    // The grabber fills the one picture the shots share; while the screen
    // keeps its size it wraps the same memory every time, and nothing else
    // holds a reference to it, so drawing on it later never copies it.
    m_platform.grabber->Grab(FShotBitmap->image, m_shotRequests.front().includePointer,
                             [this, call, alive](const ScreenGrabber::Result& result) {
                                 if (call->abandoned)
                                     return;
                                 if (!call->returned) {
                                     call->early = result;
                                     return;
                                 }
                                 // The window went, or closed and dropped its requests.
                                 if (alive.expired() || m_shotRequests.empty())
                                     return;
                                 Guard([&] { FinishFrontShot(result); });
                                 // The fields may have changed meanwhile: the
                                 // preview shows them, not the shot.
                                 Guard([this] {
                                     const QString now = MarkText(FShotTime);
                                     if (now != lblFullMarkText->text())
                                         ShowMarkPreview(now);
                                 });
                                 if (!m_shotRequests.empty())
                                     Guard([this] { StartGrab(); });
                             });
    call->returned = true;
    if (call->early)
        FinishFrontShot(*call->early);
}

void TfrmMain::FinishFrontShot(const ScreenGrabber::Result& result) {
    const ShotRequest request = std::move(m_shotRequests.front());
    m_shotRequests.pop_front();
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
    QImage& shot = *result.image;

    {
        // The layout reads the screen's size from the picture just taken.
        struct ShotScreen {
            QSize& size;
            ~ShotScreen() { size = QSize(); }
        } during{m_shotScreen};
        m_shotScreen = shot.size();
        LayOutMark(request.markText, result.scale);
    }
    FShotBitmap->TextOut(FMarkX, FMarkY, FMarkText);

    BuildTodayPath();
    if (!ForceDirectories(FSavePath))
        throw EFileError(QStringLiteral("创建目录失败:") + FSavePath);
    FSavePath += request.fileName;

    FJpeg->Compress(shot, ClampQuality(StrToInt(request.quality)));
    // Through a temporary file and a rename: a full disk or a failed write
    // leaves the older picture of that name, never a truncated one.
    WriteFileAtomically(FSavePath, FJpeg->Data(), FJpeg->Size());

    SetMessage(QStringLiteral(" 截屏成功 (时间: ") +
               FormatDateTime(m_formats.longTimeFormat, Clock::Now(), m_formats) +
               QLatin1Char(')'));
    if (request.includePointer && !result.pointerDrawn)
        NotePointerSupport();
    if (request.openFolder) {
        BuildTodayPath();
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
    // The clock's date, not the shot's: a shot stamped just before midnight
    // and taken after it is filed under the new day.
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
