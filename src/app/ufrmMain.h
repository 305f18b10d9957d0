#pragma once

#include "app/Feature.h"
#include "app/FolderPanel.h"
#include "app/HotkeyPanel.h"
#include "app/ShotQueue.h"
#include "app/WatermarkPanel.h"
#include "capture/DateTimeFormat.h"
#include "capture/MarkFont.h"
#include "capture/ShotOrder.h"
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
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class Countdown;
class TfrmBigImg;
struct TfrmMainUi;

// The main window: a view over the settings, the countdown and the shot
// queue, the holder of the panels of its tabs (watermark, hotkeys, folder
// commands) and of the features (app/features/), each added with one line
// in the constructor. Its controls are private (TfrmMainUi);
// each carries its member's name as objectName. The handlers of each
// subsystem are defined in that subsystem's file under app/frmmain/.
class TfrmMain final : public QWidget {
    Q_OBJECT

public:
    // Builds the window and runs FormCreate. `dialogs` may be null (the real
    // dialogs are used).
    explicit TfrmMain(Platform platform, std::unique_ptr<DialogProvider> dialogs = nullptr);
    ~TfrmMain() override;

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
    // Takes a store's result (StoreSetting, StoreTruthSetting): a refused
    // write is reported on the message panel.
    void TellIfRefused(bool stored);
    // Runs `f` as a way in from Qt: an error shows the error box.
    void Guard(const std::function<void()>& f);

    const FormatSettings& Formats() const { return m_formats; }

    // ---- what the window holds, for the program's other parts ----
    // The root folder in use: the root edit's text without its blanks.
    const QString& RootPath() const { return FRootPath; }
    // The stamp of the latest shot asked for (the sentinel before any).
    const QDateTime& ShotTime() const { return FShotTime; }
    // The watermark tab: its handlers, its font, the line last laid out.
    WatermarkPanel& Mark() const { return *m_mark; }
    // The hotkey fields and the root-folder commands.
    HotkeyPanel& Hotkeys() const { return *m_hotkeys; }
    FolderPanel& Folders() const { return *m_folders; }
    // The schedule's countdown and the shots in progress.
    Countdown& Schedule() { return *m_countdown; }
    ShotQueue& Shots() { return *m_shots; }
    // A user's shot stamped `stamp` (its name and its watermark's time), as
    // the hotkey and `--shot` take one stamped now.
    void ShootStamped(const QDateTime& stamp);

public slots:
    // ---- handlers ----
    void FormCreate();
    void FormClose();
    void btnExitClick();
    // shot, schedule (the watermark's are WatermarkPanel's)
    void btnCapClick();
    void btnControlClick();
    void tmrIntervalTimer();
    void edtIntervalChange();
    // window rules
    void tmrTimeTimer();
    // settings
    void edtRootSavePathChange();
    void cbbPicTypeChange();
    void edtPicQualityChange();
    void cbbCaptureScreensChange();
    void chkIncludeCurClick();
    // commands from other processes
    void ActivateCommand();
    void ShotCommand();
    void ToggleCommand();
    // memory trim
    void tmrClearMemoryTimer();
    // viewer
    void img1Click();

public:
    // Puts the countdown numeral back in its place, centred under the window
    // and 20 px to the left; called after each change of its text.
    void CentreNumeral();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- private operations ----
    using ShotOrigin = ShotQueue::Origin;
    void CaptureScreen(ShotOrigin origin = ShotOrigin::User);
    // The whole description of a shot stamped FShotTime, from the fields as
    // they are now. Throws when a margin is no number.
    ShotOrder DescribeShot() const;
    void ConnectShots();
    // Greys out the choices of screens this desktop cannot take, the reason
    // in the item's hint.
    void NoteScreenChoices();
    // Adds `text` to the message panel, after what it already says.
    void AddMessage(const QString& text);
    ScreenChoice ChosenScreens() const;
    void LoadSettings();
    bool ShotDueWithin(int seconds) const;
    void StartCountdown();
    // Counts down from the interval's text again and shows it.
    void RestartCountdown(const QString& intervalText);
    // Lets the grabber start reading the screen just before the next tick's
    // shot, when it gains from that.
    void PrepareNextShot();

    // What the numeral shows: the count, or a dash while a feature holds the
    // running schedule.
    QString ShownCount() const;

    void BuildLayout();
    void ConnectHandlers();

    // ---- state ----
    QString FRootPath;
    // The date-time zero, 1899-12-30 00:00:00, until start-up sets it to the
    // sentinel.
    QDateTime FShotTime{QDate(1899, 12, 30), QTime(0, 0)};

    Platform m_platform;
    std::unique_ptr<DialogProvider> m_dialogs;
    std::unique_ptr<TfrmBigImg> m_bigImg;
    FormatSettings m_formats;
    int m_controlImageIndex = 0;
    // The edits' change handlers, for SetEditText.
    QHash<QLineEdit*, std::function<void()>> m_editHandlers;
    // The countdown on the numeral and the chain of scheduled stamps.
    Countdown* m_countdown = nullptr;
    bool m_closing = false;
    // What was wrong with the stored choice of screens, told once the
    // start-up's own messages are out.
    QString m_screenChoiceProblem;
    int tmrClearMemoryTag = 10;
    std::unique_ptr<TfrmMainUi> ui;
    std::unique_ptr<WatermarkPanel> m_mark;
    std::unique_ptr<HotkeyPanel> m_hotkeys;
    std::unique_ptr<FolderPanel> m_folders;
    // In the order the shot queue asks them.
    std::vector<std::unique_ptr<Feature>> m_features;
    // Declared last: it goes first, and no grab finishing later reaches a
    // member that went.
    std::unique_ptr<ShotQueue> m_shots;
};

// The digits-only filter of the window's numeric edits: `key` becomes the
// null character when refused.
void edtIntervalKeyPress(QObject* sender, QChar& key);
