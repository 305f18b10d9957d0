#pragma once

#include "capture/DateTimeFormat.h"
#include "capture/JpegEncoder.h"
#include "capture/MarkFont.h"
#include "capture/ShotBitmap.h"
#include "capture/ShotSpec.h"
#include "desktop/Platform.h"
#include "settings/Conversions.h"
#include "settings/Settings.h"
#include "ui/DialogProvider.h"

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class Countdown;
class HotkeyBook;
class ImageLabel;
class StatusPanel;
class TfrmBigImg;
class UpDown;

// The main window. It owns every piece of the program's state; the members
// of each subsystem are defined in that subsystem's folder.
class TfrmMain final : public QWidget {
    Q_OBJECT
    friend struct TfrmMainTestAccess;

public:
    // Builds the window and runs FormCreate. `dialogs` may be null (the real
    // dialogs are used).
    explicit TfrmMain(Platform platform, std::unique_ptr<DialogProvider> dialogs = nullptr);
    ~TfrmMain() override;

    // ---- controls (layout in app/ufrmMainLayout.cpp) ----
    QTabWidget* pgc1 = nullptr;
    QWidget* tsSavePath = nullptr;
    QWidget* sTabSheet2 = nullptr;
    QWidget* tsMark = nullptr;
    QWidget* sTabSheet4 = nullptr;
    QWidget* sTabSheet6 = nullptr;

    // lower area
    QLabel* sLabel3 = nullptr;
    QLineEdit* edtInterval = nullptr;
    UpDown* udInterval = nullptr;
    QPushButton* btnCap = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* lblInterval = nullptr;
    QPushButton* btnControl = nullptr;
    QStatusBar* sStatusBar1 = nullptr;
    StatusPanel* statusPanel0 = nullptr;
    StatusPanel* statusPanel1 = nullptr;

    // tab 1
    QLabel* sLabel1 = nullptr;
    QLineEdit* edtRootSavePath = nullptr;
    QPushButton* btnBrowserFolder = nullptr;
    QPushButton* btnOpenRootFolder = nullptr;
    QPushButton* btnOpenTodayFolder = nullptr;
    QPushButton* btnCleanTodayPic = nullptr;

    // tab 2
    QLabel* sLabel4 = nullptr;
    QComboBox* cbbPicType = nullptr;
    QLabel* sLabel5 = nullptr;
    QLineEdit* edtPicQuality = nullptr;
    UpDown* udPicQuality = nullptr;

    // tab 3
    QScrollArea* scrlbx1 = nullptr;
    QLabel* lblFullMarkText = nullptr;
    QLabel* lbl1 = nullptr;
    QLineEdit* edtMarkPreText = nullptr;
    QLabel* lbl4 = nullptr;
    QLineEdit* edtMarkSufText = nullptr;
    QLabel* lbl2 = nullptr;
    QComboBox* cbMarkDate = nullptr;
    QLabel* lbl3 = nullptr;
    QComboBox* cbMarkTime = nullptr;
    QLabel* sLabel9 = nullptr;
    QLineEdit* edtMarkHorPix = nullptr;
    UpDown* udMarkHorPix = nullptr;
    QLabel* sLabel10 = nullptr;
    QLineEdit* edtMarkVerPix = nullptr;
    UpDown* udMarkVerPix = nullptr;
    QLabel* sLabel8 = nullptr;
    QComboBox* cbMarkPosition = nullptr;
    QPushButton* btnMarkColor = nullptr;
    QPushButton* btnMarkFont = nullptr;

    // tab 4
    QLabel* sLabel13 = nullptr;
    QLabel* sLabel12 = nullptr;
    QLineEdit* edtHotKeyShow = nullptr;
    UpDown* udHotKeyShow = nullptr;
    QLabel* sLabel11 = nullptr;
    QLineEdit* edtHotKeyCapture = nullptr;
    UpDown* udHotKeyCapture = nullptr;
    QLabel* lblHotKeyNote = nullptr; // what the desktop keeps; hidden when nothing

    // tab 5
    QLabel* sLabel18 = nullptr;
    ImageLabel* img1 = nullptr;
    QGroupBox* gb2 = nullptr;
    QCheckBox* chkIncludeCur = nullptr;
    QCheckBox* ckbSysAutorun = nullptr;

    // non-visual components
    QTimer* tmrInterval = nullptr;
    QTimer* tmrTime = nullptr;
    QTimer* tmrClearMemory = nullptr;
    int tmrClearMemoryTag = 10;
    QPixmap ilStartStop[2];
    MarkFont dlgFont;     // the font the font dialog opens on
    TColor dlgColor1 = 0; // the colour the colour dialog opens on
    MarkFont markFont;    // the watermark font: the font of lblFullMarkText

    TfrmBigImg* frmBigImg() const { return m_bigImg.get(); }

    // ---- helpers shared by every subsystem ----
    // The message panel (panel 1 of the status bar); each write replaces it.
    void SetMessage(const QString& text);
    QString Message() const;
    // Sets an edit's text from code: the edit's change handler runs once
    // when, and only when, the text differs. Errors go to the caller.
    void SetEditText(QLineEdit* edit, const QString& text);
    // Sets a check box from code: its click handler runs when the state changes.
    void SetChecked(QCheckBox* box, bool checked);
    // Which picture btnControl shows: 0 start (idle), 1 stop (running).
    int ControlImageIndex() const { return m_controlImageIndex; }
    void SetControlImageIndex(int index);
    // Applies the watermark font to lblFullMarkText.
    void ApplyMarkFont();
    // Stores a setting; a refused write is reported on the message panel.
    void StoreString(Setting key, const QString& value);
    void StoreInteger(Setting key, int value);
    // Runs `f` as a way in from Qt: an error shows the error box.
    void Guard(const std::function<void()>& f);

    const FormatSettings& Formats() const { return m_formats; }

public slots:
    // ---- handlers ----
    void FormCreate();
    void FormClose();
    void btnExitClick();
    // shot, schedule, watermark
    void btnCapClick();
    void btnControlClick();
    void tmrIntervalTimer();
    void edtIntervalChange();
    void edtMarkPreTextChange();
    void edtMarkSufTextChange();
    void cbMarkDateChange();
    void cbMarkTimeChange();
    void cbMarkPositionChange();
    void edtMarkHorPixChange();
    void edtMarkVerPixChange();
    void btnMarkColorClick();
    void btnMarkFontClick();
    // window rules
    void tmrTimeTimer();
    // settings
    void edtRootSavePathChange();
    void cbbPicTypeChange();
    void edtPicQualityChange();
    void chkIncludeCurClick();
    // folder commands
    void btnBrowserFolderClick();
    void btnOpenRootFolderClick();
    void btnOpenTodayFolderClick();
    void btnCleanTodayPicClick();
    // hotkeys
    void edtHotKeyShowChange();
    void edtHotKeyCaptureChange();
    void WMHotKey(int modifiers, int vk);
    // commands from other processes
    void ActivateCommand();
    void ShotCommand();
    void ToggleCommand();
    // The desktop refused a combination, or took one back.
    void HotKeyRefused(int modifiers, int vk, const QString& reason);
    // autorun, formats, trim
    void ckbSysAutorunClick();
    void tmrClearMemoryTimer();
    // viewer
    void img1Click();

public:
    // The digits-only filter of the six numeric edits: `key` becomes the null
    // character when refused.
    void edtIntervalKeyPress(QObject* sender, QChar& key);
    // Puts the countdown numeral back in its place, centred under the window
    // and 20 px to the left; called after each change of its text.
    void CentreNumeral();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- private operations ----
    // Who asked for a shot: the user (the button, a hotkey, a command) or
    // the schedule.
    enum class ShotOrigin { User, Schedule };
    void CaptureScreen(ShotOrigin origin = ShotOrigin::User);
    // The whole description of a shot stamped FShotTime, from the fields as
    // they are now. Throws when a margin is no number.
    ShotSpec DescribeShot() const;
    // The watermark as the fields set it, margins left at 0.
    MarkSpec CurrentMark() const;
    void StartGrab(quint64 id);
    // Sends the user's shots that waited for an earlier one of theirs.
    void StartQueuedGrabs();
    void FinishShot(quint64 id, const ScreenGrabber::Result& result);
    // After a picture: the shot canvas and the preview follow the fields again.
    void RefreshPreview();
    void NotePointerSupport();
    void UpdateMarkLayout();
    // Places `text` on the screen by the position fields, for a screen of
    // `scale` physical pixels per window pixel.
    void LayOutMark(const QString& text, qreal scale = 1.0);
    // Shows `text` in the preview.
    void ShowMarkPreview(const QString& text);
    bool ConfirmMsg(const QString& text);
    void LoadSettings();
    void BuildTodayPath();
    void ReleaseShotMemory();
    bool ShotDueWithin(int seconds) const;
    void StartCountdown();
    // Counts down from the interval's text again and shows it.
    void RestartCountdown(const QString& intervalText);
    // Lets the grabber start reading the screen just before the next tick's
    // shot, when it gains from that.
    void PrepareNextShot();
    void ApplyHotKey(Setting key, QLineEdit* edit, QLineEdit* otherEdit);
    void ToggleMainWindow();
    // Shows what the desktop says of the combinations it keeps.
    void ShowHotKeyNote();
    void ApplyAutorun();
    void ReadLocaleFormats();
    void SetLocaleFormats();

    void BuildLayout();
    // The fifth tab's picture, decoded on first need.
    void LoadPromptPicture();
    void ConnectHandlers();

    // A shot from the moment it is asked for (a tick, the button, a hotkey)
    // until its picture is written; the screen itself may arrive later.
    struct ShotRequest {
        quint64 id = 0;
        ShotSpec spec;
        bool scheduled = false;
        bool openFolder = false; // the manual shot opens the day's folder
        // The canvas its grab fills; null until the grab is asked for.
        ShotBitmap* canvas = nullptr;
    };

    // ---- state ----
    quint16 FHotKeyAtom = 0;
    QString FRootPath;
    QString FSavePath;
    qint32 FMarkX = 0;
    qint32 FMarkY = 0;
    QString FMarkText;
    std::unique_ptr<ShotBitmap> FShotBitmap;
    // A second canvas, for a user's shot asked while a scheduled grab fills
    // the first; made when first needed.
    std::unique_ptr<ShotBitmap> m_spareShot;
    std::unique_ptr<JpegEncoder> FJpeg;
    QString FLocaleDateFmt;
    QString FLocaleTimeFmt;
    // The date-time zero, 1899-12-30 00:00:00, until start-up sets it to the
    // sentinel.
    QDateTime FShotTime{QDate(1899, 12, 30), QTime(0, 0)};

    Platform m_platform;
    std::unique_ptr<DialogProvider> m_dialogs;
    std::unique_ptr<TfrmBigImg> m_bigImg;
    FormatSettings m_formats;
    int m_controlImageIndex = 0;
    // The edits' change handlers, for SetEditText.
    QHash<QLineEdit*, void (TfrmMain::*)()> m_editHandlers;
    // The countdown on the numeral and the chain of scheduled stamps.
    Countdown* m_countdown = nullptr;
    // Which hotkeys are held, and what a press means.
    std::unique_ptr<HotkeyBook> m_hotkeyBook;
    bool m_closing = false;
    // Shots asked for and not yet written, oldest first: at most one
    // scheduled shot, and the user's, whose grabs go one after another.
    std::list<ShotRequest> m_shotRequests;
    quint64 m_lastShotId = 0;
    bool m_nextShotOpensFolder = false;
    // Said once that pictures here cannot show the pointer.
    bool m_pointerNoted = false;
    // A lasting capture failure already told; empty once a shot succeeds.
    QString m_lastingFailureTold;
    // Expires with the window: a grab finishing after it does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
