#pragma once

#include "capture/DateTimeFormat.h"
#include "capture/JpegEncoder.h"
#include "capture/MarkFont.h"
#include "capture/ShotBitmap.h"
#include "desktop/Platform.h"
#include "settings/Conversions.h"
#include "settings/Settings.h"
#include "ui/DialogProvider.h"

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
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
    void CaptureScreen();
    void StartGrab();
    void FinishFrontShot(const ScreenGrabber::Result& result);
    void NotePointerSupport();
    void UpdateMarkLayout();
    // The watermark's text for a shot stamped `shotTime`, from the fields.
    QString MarkText(const QDateTime& shotTime) const;
    // Places `text` on the screen by the position fields.
    void LayOutMark(const QString& text);
    // Shows `text` in the preview; returns its extent on the shot.
    QSize ShowMarkPreview(const QString& text);
    bool ConfirmMsg(const QString& text);
    void LoadSettings();
    void BuildTodayPath();
    void ReleaseShotMemory();
    bool ShotDueWithin(int seconds) const;
    void StartCountdown();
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

    // What a shot keeps of the moment it was asked for (a tick, the button,
    // a hotkey); the screen itself may arrive later.
    struct ShotRequest {
        QDateTime stamp;
        QString fileName;
        QString markText;
        QString quality; // the quality field's text
        bool includePointer = false;
        bool openFolder = false; // the manual shot opens the day's folder
    };

    // ---- state ----
    quint16 FHotKeyAtom = 0;
    QString FRootPath;
    QString FSavePath;
    qint32 FMarkX = 0;
    qint32 FMarkY = 0;
    QString FMarkText;
    std::unique_ptr<ShotBitmap> FShotBitmap;
    // The screen's size while a shot is in progress; invalid between shots.
    QSize m_shotScreen;
    std::unique_ptr<JpegEncoder> FJpeg;
    QString FLocaleDateFmt;
    QString FLocaleTimeFmt;
    // Both start at the date-time zero, 1899-12-30 00:00:00, until start-up
    // sets them to the sentinel.
    QDateTime FLastAutoShotTime{QDate(1899, 12, 30), QTime(0, 0)};
    QDateTime FShotTime{QDate(1899, 12, 30), QTime(0, 0)};

    Platform m_platform;
    std::unique_ptr<DialogProvider> m_dialogs;
    std::unique_ptr<TfrmBigImg> m_bigImg;
    FormatSettings m_formats;
    int m_controlImageIndex = 0;
    // The edits' change handlers, for SetEditText.
    QHash<QLineEdit*, void (TfrmMain::*)()> m_editHandlers;
    // Function-key number each hotkey name holds now (0: none).
    QHash<QString, int> m_heldHotKeys;
    bool m_closing = false;
    // Fires just before a tick that shoots (PrepareNextShot).
    QTimer* m_prepareTimer = nullptr;
    // Shots asked for and not yet written; the front one's grab is in flight.
    std::deque<ShotRequest> m_shotRequests;
    bool m_nextShotOpensFolder = false;
    // Said once that pictures here cannot show the pointer.
    bool m_pointerNoted = false;
    // A lasting capture failure already told; empty once a shot succeeds.
    QString m_lastingFailureTold;
    // Expires with the window: a grab finishing after it does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
