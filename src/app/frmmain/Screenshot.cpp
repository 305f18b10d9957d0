// One shot: the primary screen, the pointer, the watermark, and the picture
// written into the day's folder; and the manual shot.
#include "app/ufrmMain.h"

#include "capture/ShotFiles.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "settings/Conversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QThread>

void TfrmMain::CaptureScreen() {
    const QString fileName = ShotFileName(FShotTime, cbbPicType->currentText());

    // The grabber fills the one picture the shots share; while the screen
    // keeps its size it wraps the same memory every time, and nothing else
    // holds a reference to it, so drawing on it below never copies it.
    QImage& shot = FShotBitmap->image;
    m_platform.grabber->Grab(shot);

    if (chkIncludeCur->isChecked())
        m_platform.pointer->DrawPointer(shot, m_platform.grabber->PrimaryRect().topLeft());

    {
        // The layout reads the screen's size from the picture just taken.
        struct ShotScreen {
            QSize& size;
            ~ShotScreen() { size = QSize(); }
        } during{m_shotScreen};
        m_shotScreen = shot.size();
        UpdateMarkLayout();
    }
    FShotBitmap->TextOut(FMarkX, FMarkY, FMarkText);

    BuildTodayPath();
    if (!ForceDirectories(FSavePath))
        throw EFileError(QStringLiteral("创建目录失败:") + FSavePath);
    FSavePath += fileName;

    FJpeg->Compress(shot, ClampQuality(StrToInt(edtPicQuality->text())));
    // Through a temporary file and a rename: a full disk or a failed write
    // leaves the older picture of that name, never a truncated one.
    WriteFileAtomically(FSavePath, FJpeg->Data(), FJpeg->Size());

    SetMessage(QStringLiteral(" 截屏成功 (时间: ") +
               FormatDateTime(m_formats.longTimeFormat, Clock::Now(), m_formats) +
               QLatin1Char(')'));
}

void TfrmMain::BuildTodayPath() {
    // The clock's date, not the shot's: a shot stamped just before midnight
    // and taken after it is filed under the new day.
    FSavePath = DayFolder(FRootPath, Clock::Date());
}

void TfrmMain::ReleaseShotMemory() {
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
    CaptureScreen();
    BuildTodayPath();
    m_platform.shell->Open(FSavePath);
}
