#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/Countdown.h"
#include "app/ErrorGuard.h"
#include "app/SystemOptions.h"
#include "app/WatermarkPanel.h"
#include "app/features/PrivacyFeature.h"
#include "app/features/StorageFeature.h"
#include "desktop/ProcessLocaleFormats.h"
#include "settings/IniHelper.h"
#include "ui/DialogProvider.h"
#include "ui/ImageLabel.h"
#include "ui/NumeralPainter.h"
#include "ui/StatusPanel.h"
#include "ui/UpDown.h"
#include "ui/ufrmBigImg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace {

// Whether an edit would insert the key's text, by the rule QLineEdit itself
// follows: printable text typed without Ctrl (AltGr, reported as Ctrl+Alt on
// some layouts, still types). Delete (whose text on X11 is U+007F), the
// arrows, Home, End, Tab and the edit's shortcuts insert nothing.
bool InsertsText(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers mods = key.modifiers();
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate();
}

} // namespace

TfrmMain::TfrmMain(Platform platform, std::unique_ptr<DialogProvider> dialogs)
    : m_platform(std::move(platform)),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<QtDialogProvider>()) {
    if (!m_platform.formats)
        m_platform.formats = std::make_unique<ProcessLocaleFormats>();
    // The user's formats until start-up has forced them.
    const LocaleFormats::Formats user = m_platform.formats->Read();
    m_formats = FormatSettingsFor(user.shortDate, user.time);
    BuildLayout();
    ConnectShots();
    WatermarkPanel::Links mark;
    mark.ui = ui.get();
    mark.dialogOwner = this;
    mark.dialogs = m_dialogs.get();
    mark.grabber = m_platform.grabber.get();
    mark.shots = m_shots.get();
    mark.formats = &m_formats;
    mark.shotTime = &FShotTime;
    mark.tellIfRefused = [this](bool stored) { TellIfRefused(stored); };
    m_mark = std::make_unique<WatermarkPanel>(std::move(mark));
    m_countdown = new Countdown(
        ui->tmrInterval, [this] { return m_platform.grabber->PrepareLeadMs(); }, this);
    HotkeyPanel::Links keys;
    keys.ui = ui.get();
    keys.service = m_platform.hotkeys.get();
    keys.window = this;
    keys.say = [this](const QString& text) { SetMessage(text); };
    keys.shootNow = [this] { ShotCommand(); };
    m_hotkeys = std::make_unique<HotkeyPanel>(std::move(keys));
    FolderPanel::Links folders;
    folders.window = this;
    folders.dialogs = m_dialogs.get();
    folders.shell = m_platform.shell.get();
    folders.rootPath = [this] { return FRootPath; };
    folders.setRootText = [this](const QString& path) { SetEditText(ui->edtRootSavePath, path); };
    folders.say = [this](const QString& text) { SetMessage(text); };
    folders.tellIfRefused = [this](bool stored) { TellIfRefused(stored); };
    m_folders = std::make_unique<FolderPanel>(std::move(folders));
    ConnectHandlers();

    // What the window lends a feature.
    FeatureHost host;
    host.savePath = {ui->tsSavePath, ui->btnCleanTodayPic};
    host.quality = {ui->sTabSheet2, ui->cbbCaptureScreens};
    host.privacy = {ui->tsPrivacy, nullptr};
    host.window = this;
    host.session = m_platform.session.get();
    host.focus = m_platform.focus.get();
    host.say = [this](const QString& text) { SetMessage(text); };
    host.message = [this] { return Message(); };
    host.guard = [this](const std::function<void()>& f) { Guard(f); };
    host.stored = [this](bool stored) { TellIfRefused(stored); };
    host.numberEdit = [this](QLineEdit* edit, UpDown* steps, std::function<void()> changed) {
        m_editHandlers.insert(edit, changed);
        connect(edit, &QLineEdit::textEdited, this, [this, changed] { Guard(changed); });
        steps->SetGuard([this](const std::function<void()>& f) { Guard(f); });
        steps->SetWriter([this, edit](const QString& t) { SetEditText(edit, t); });
        edit->installEventFilter(this);
    };
    host.holdChanged = [this] {
        NumeralPainter::SetText(ui->lblInterval, ShownCount());
        CentreNumeral();
    };
    host.rootPath = [this] { return FRootPath; };
    host.freeSpace = m_platform.freeSpace;
    for (int i = 0; i < ui->cbbPicType->count(); ++i)
        host.picTypes << ui->cbbPicType->itemText(i);

    // The features, one line each. The shot queue asks them in this order:
    // privacy first, so that a picture it keeps out never becomes the saved
    // screen the unchanged-screen check compares with.
    m_features.push_back(std::make_unique<PrivacyFeature>(host));
    m_features.push_back(std::make_unique<StorageFeature>(host));
    for (const auto& feature : m_features)
        m_shots->AddCheck(feature.get());

    RunGuarded([this] { FormCreate(); });
    // The viewer is made after the main window and stays hidden until asked for.
    m_bigImg = std::make_unique<TfrmBigImg>();
    // Shown centred on the desktop.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::ConnectHandlers() {
    using Handler = std::function<void()>;
    auto onEdit = [this](QLineEdit* e, const Handler& h) {
        m_editHandlers.insert(e, h);
        connect(e, &QLineEdit::textEdited, this, [this, h] { Guard(h); });
    };
    onEdit(ui->edtInterval, [this] { edtIntervalChange(); });
    onEdit(ui->edtRootSavePath, [this] { edtRootSavePathChange(); });
    onEdit(ui->edtPicQuality, [this] { edtPicQualityChange(); });
    onEdit(ui->edtMarkPreText, [this] { m_mark->edtMarkPreTextChange(); });
    onEdit(ui->edtMarkSufText, [this] { m_mark->edtMarkSufTextChange(); });
    onEdit(ui->edtMarkHorPix, [this] { m_mark->edtMarkHorPixChange(); });
    onEdit(ui->edtMarkVerPix, [this] { m_mark->edtMarkVerPixChange(); });
    onEdit(ui->edtHotKeyShow, [this] { m_hotkeys->edtHotKeyShowChange(); });
    onEdit(ui->edtHotKeyCapture, [this] { m_hotkeys->edtHotKeyCaptureChange(); });

    for (UpDown* ud : {ui->udInterval, ui->udPicQuality, ui->udMarkHorPix, ui->udMarkVerPix,
                       ui->udHotKeyShow, ui->udHotKeyCapture}) {
        ud->SetGuard([this](const std::function<void()>& f) { Guard(f); });
    }
    auto writer = [this](QLineEdit* e) {
        return [this, e](const QString& t) { SetEditText(e, t); };
    };
    ui->udInterval->SetWriter(writer(ui->edtInterval));
    ui->udPicQuality->SetWriter(writer(ui->edtPicQuality));
    ui->udMarkHorPix->SetWriter(writer(ui->edtMarkHorPix));
    ui->udMarkVerPix->SetWriter(writer(ui->edtMarkVerPix));
    ui->udHotKeyShow->SetWriter(writer(ui->edtHotKeyShow));
    ui->udHotKeyCapture->SetWriter(writer(ui->edtHotKeyCapture));

    // The digits-only filter sees every key before the edit does.
    for (QLineEdit* e : {ui->edtInterval, ui->edtPicQuality, ui->edtMarkHorPix, ui->edtMarkVerPix,
                         ui->edtHotKeyShow, ui->edtHotKeyCapture})
        e->installEventFilter(this);

    auto onClick = [this](QAbstractButton* b, const Handler& h) {
        connect(b, &QAbstractButton::clicked, this, [this, h] { Guard(h); });
    };
    onClick(ui->btnExit, [this] { btnExitClick(); });
    onClick(ui->btnCap, [this] { btnCapClick(); });
    onClick(ui->btnControl, [this] { btnControlClick(); });
    onClick(ui->btnBrowserFolder, [this] { m_folders->btnBrowserFolderClick(); });
    onClick(ui->btnOpenRootFolder, [this] { m_folders->btnOpenRootFolderClick(); });
    onClick(ui->btnOpenTodayFolder, [this] { m_folders->btnOpenTodayFolderClick(); });
    onClick(ui->btnCleanTodayPic, [this] { m_folders->btnCleanTodayPicClick(); });
    onClick(ui->btnMarkColor, [this] { m_mark->btnMarkColorClick(); });
    onClick(ui->btnMarkFont, [this] { m_mark->btnMarkFontClick(); });
    onClick(ui->chkIncludeCur, [this] { chkIncludeCurClick(); });
    onClick(ui->ckbSysAutorun, [this] {
        TellIfRefused(ApplyAutorun(*m_platform.autorun, ui->ckbSysAutorun->isChecked()));
    });

    auto onPick = [this](QComboBox* c, const Handler& h) {
        connect(c, &QComboBox::activated, this, [this, h] { Guard(h); });
    };
    onPick(ui->cbbPicType, [this] { cbbPicTypeChange(); });
    onPick(ui->cbbCaptureScreens, [this] { cbbCaptureScreensChange(); });
    onPick(ui->cbMarkDate, [this] { m_mark->cbMarkDateChange(); });
    onPick(ui->cbMarkTime, [this] { m_mark->cbMarkTimeChange(); });
    onPick(ui->cbMarkPosition, [this] { m_mark->cbMarkPositionChange(); });

    auto onTick = [this](QTimer* t, const Handler& h) {
        connect(t, &QTimer::timeout, this, [this, h] { Guard(h); });
    };
    onTick(ui->tmrInterval, [this] { tmrIntervalTimer(); });
    onTick(ui->tmrTime, [this] { tmrTimeTimer(); });
    onTick(ui->tmrClearMemory, [this] { tmrClearMemoryTimer(); });
    connect(m_countdown, &Countdown::ReadAheadDue, this,
            [this] { Guard([this] { PrepareNextShot(); }); });

    connect(ui->img1, &ImageLabel::clicked, this, [this] { Guard([this] { img1Click(); }); });
    if (m_platform.hotkeys) {
        connect(
            m_platform.hotkeys.get(), &HotkeyService::Pressed, this,
            [this](int modifiers, int vk) { Guard([=] { m_hotkeys->WMHotKey(modifiers, vk); }); });
        connect(m_platform.hotkeys.get(), &HotkeyService::Refused, this,
                [this](int modifiers, int vk, const QString& reason) {
                    Guard([&] { m_hotkeys->HotKeyRefused(modifiers, vk, reason); });
                });
        connect(m_platform.hotkeys.get(), &HotkeyService::Asking, this,
                [this](const QString& what) { Guard([&] { SetMessage(what); }); });
    }
}

void TfrmMain::FormCreate() {
    m_formats = ProgramFormats(*m_platform.formats);
    // A stored value that does not convert ends the loading at that step; the
    // error box shows it and the rest of the start-up still runs, so that the
    // window, its time fields and the hotkeys work.
    Guard([this] { LoadSettings(); });
    Guard([this] { m_mark->UpdateMarkLayout(); });
    m_countdown->NewRun(ShotTimeSentinel(m_formats));
    FShotTime = ShotTimeSentinel(m_formats);
    ui->pgc1->setCurrentWidget(ui->tsSavePath);
    CentreNumeral();
    Guard([this] { m_hotkeys->edtHotKeyShowChange(); });
    Guard([this] { m_hotkeys->edtHotKeyCaptureChange(); });
    m_hotkeys->ShowHotKeyNote();
    m_shots->NotePointerSupport();
    // Each feature reads its own keys: a bad one of the window's, or of
    // another feature, leaves them loaded.
    for (const auto& feature : m_features)
        Guard([&] { feature->Load(); });
    for (const auto& feature : m_features)
        feature->Start();
    NoteScreenChoices();
    if (!m_screenChoiceProblem.isEmpty())
        AddMessage(std::exchange(m_screenChoiceProblem, QString()));
    for (const auto& feature : m_features)
        feature->StartupSaid();
}

void TfrmMain::FormClose() {
    // Everything the program holds goes back, not only the key applied last.
    m_hotkeys->ReleaseAll();
    m_shots->Close();
    for (const auto& feature : m_features)
        feature->Stop();
}

void TfrmMain::btnExitClick() {
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        m_countdown->Halt();
        ui->tmrTime->stop();
        ui->tmrClearMemory->stop();
        Guard([this] { FormClose(); });
    }
    event->accept();
    if (m_bigImg)
        m_bigImg->hide();
    // The main window is the application: closing it ends the program, also
    // with the viewer open.
    QCoreApplication::quit();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->sTabSheet6 && event->type() == QEvent::Show)
        LoadPromptPicture(*ui);
    // The digits-only filter sees only keys that would type something; a
    // key is refused whole when one of its characters is.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
        InsertsText(*static_cast<QKeyEvent*>(event))) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        for (QChar c : text) {
            ::edtIntervalKeyPress(watched, c);
            if (c.isNull())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::Guard(const std::function<void()>& f) {
    RunGuarded(f);
}

void TfrmMain::SetMessage(const QString& text) {
    ui->statusPanel1->setText(text);
}

QString TfrmMain::Message() const {
    return ui->statusPanel1->text();
}

void TfrmMain::SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text)
        return;
    {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
    if (const auto handler = m_editHandlers.value(edit))
        handler();
}

void TfrmMain::SetChecked(QCheckBox* box, bool checked) {
    if (box->isChecked() == checked)
        return;
    {
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
    if (box == ui->chkIncludeCur)
        chkIncludeCurClick();
    else if (box == ui->ckbSysAutorun)
        TellIfRefused(ApplyAutorun(*m_platform.autorun, checked));
}

void TfrmMain::SetControlImageIndex(int index) {
    m_controlImageIndex = index;
    ui->btnControl->setIcon(QIcon(ui->ilStartStop[index == 0 ? 0 : 1]));
}

void TfrmMain::TellIfRefused(bool stored) {
    if (!stored)
        SetMessage(QStringLiteral("设置保存失败: ") + ConfigFilePath());
}
