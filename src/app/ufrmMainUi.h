#pragma once

#include <QPixmap>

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
class UpDown;

// The main window's controls, made by TfrmMain::BuildLayout
// (app/ufrmMainLayout.cpp). Each one's objectName is its member's name, by
// which tests and the accessibility tools find it. The window owns them
// through Qt's parent chain; this only points at them.
struct TfrmMainUi {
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
    QLabel* lblCaptureScreens = nullptr;
    QComboBox* cbbCaptureScreens = nullptr;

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

    // tab 6, its controls the privacy feature's
    QWidget* tsPrivacy = nullptr;

    // non-visual components
    QTimer* tmrInterval = nullptr;
    QTimer* tmrTime = nullptr;
    QTimer* tmrClearMemory = nullptr;
    QPixmap ilStartStop[2]; // btnControl's start and stop pictures
};

// The fifth tab's picture, decoded on first need.
void LoadPromptPicture(const TfrmMainUi& ui);
