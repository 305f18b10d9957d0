#include "app/ufrmMain.h"

#include "app/Countdown.h"
#include "app/ErrorGuard.h"
#include "app/HotkeyBook.h"
#include "desktop/ProcessLocaleFormats.h"
#include "settings/IniHelper.h"
#include "ui/DialogProvider.h"
#include "ui/ImageLabel.h"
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
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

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
    m_countdown = new Countdown(
        tmrInterval, [this] { return m_platform.grabber->PrepareLeadMs(); }, this);
    m_hotkeyBook = std::make_unique<HotkeyBook>(
        m_platform.hotkeys.get(), [](const QString& keyName, const QString& number) {
            return WriteIniString(SettingsSection(), keyName, number);
        });
    ConnectHandlers();
    RunGuarded([this] { FormCreate(); });
    // The viewer is made after the main window and stays hidden until asked for.
    m_bigImg = std::make_unique<TfrmBigImg>();
    // Shown centred on the desktop.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmMain::~TfrmMain() {
    // A grab that finishes while the members go finds no window.
    m_alive.reset();
}

void TfrmMain::ConnectHandlers() {
    using Handler = void (TfrmMain::*)();
    auto onEdit = [this](QLineEdit* e, Handler h) {
        m_editHandlers.insert(e, h);
        connect(e, &QLineEdit::textEdited, this, [this, h] { Guard([this, h] { (this->*h)(); }); });
    };
    onEdit(edtInterval, &TfrmMain::edtIntervalChange);
    onEdit(edtRootSavePath, &TfrmMain::edtRootSavePathChange);
    onEdit(edtPicQuality, &TfrmMain::edtPicQualityChange);
    onEdit(edtMarkPreText, &TfrmMain::edtMarkPreTextChange);
    onEdit(edtMarkSufText, &TfrmMain::edtMarkSufTextChange);
    onEdit(edtMarkHorPix, &TfrmMain::edtMarkHorPixChange);
    onEdit(edtMarkVerPix, &TfrmMain::edtMarkVerPixChange);
    onEdit(edtHotKeyShow, &TfrmMain::edtHotKeyShowChange);
    onEdit(edtHotKeyCapture, &TfrmMain::edtHotKeyCaptureChange);

    for (UpDown* ud :
         {udInterval, udPicQuality, udMarkHorPix, udMarkVerPix, udHotKeyShow, udHotKeyCapture}) {
        ud->SetGuard([this](const std::function<void()>& f) { Guard(f); });
    }
    auto writer = [this](QLineEdit* e) {
        return [this, e](const QString& t) { SetEditText(e, t); };
    };
    udInterval->SetWriter(writer(edtInterval));
    udPicQuality->SetWriter(writer(edtPicQuality));
    udMarkHorPix->SetWriter(writer(edtMarkHorPix));
    udMarkVerPix->SetWriter(writer(edtMarkVerPix));
    udHotKeyShow->SetWriter(writer(edtHotKeyShow));
    udHotKeyCapture->SetWriter(writer(edtHotKeyCapture));

    // The digits-only filter sees every key before the edit does.
    for (QLineEdit* e : {edtInterval, edtPicQuality, edtMarkHorPix, edtMarkVerPix, edtHotKeyShow,
                         edtHotKeyCapture})
        e->installEventFilter(this);

    auto onClick = [this](QAbstractButton* b, Handler h) {
        connect(b, &QAbstractButton::clicked, this,
                [this, h] { Guard([this, h] { (this->*h)(); }); });
    };
    onClick(btnExit, &TfrmMain::btnExitClick);
    onClick(btnCap, &TfrmMain::btnCapClick);
    onClick(btnControl, &TfrmMain::btnControlClick);
    onClick(btnBrowserFolder, &TfrmMain::btnBrowserFolderClick);
    onClick(btnOpenRootFolder, &TfrmMain::btnOpenRootFolderClick);
    onClick(btnOpenTodayFolder, &TfrmMain::btnOpenTodayFolderClick);
    onClick(btnCleanTodayPic, &TfrmMain::btnCleanTodayPicClick);
    onClick(btnMarkColor, &TfrmMain::btnMarkColorClick);
    onClick(btnMarkFont, &TfrmMain::btnMarkFontClick);
    onClick(chkIncludeCur, &TfrmMain::chkIncludeCurClick);
    onClick(ckbSysAutorun, &TfrmMain::ckbSysAutorunClick);

    auto onPick = [this](QComboBox* c, Handler h) {
        connect(c, &QComboBox::activated, this, [this, h] { Guard([this, h] { (this->*h)(); }); });
    };
    onPick(cbbPicType, &TfrmMain::cbbPicTypeChange);
    onPick(cbMarkDate, &TfrmMain::cbMarkDateChange);
    onPick(cbMarkTime, &TfrmMain::cbMarkTimeChange);
    onPick(cbMarkPosition, &TfrmMain::cbMarkPositionChange);

    auto onTick = [this](QTimer* t, Handler h) {
        connect(t, &QTimer::timeout, this, [this, h] { Guard([this, h] { (this->*h)(); }); });
    };
    onTick(tmrInterval, &TfrmMain::tmrIntervalTimer);
    onTick(tmrTime, &TfrmMain::tmrTimeTimer);
    onTick(tmrClearMemory, &TfrmMain::tmrClearMemoryTimer);
    connect(m_countdown, &Countdown::ReadAheadDue, this,
            [this] { Guard([this] { PrepareNextShot(); }); });

    connect(img1, &ImageLabel::clicked, this, [this] { Guard([this] { img1Click(); }); });
    if (m_platform.hotkeys) {
        connect(m_platform.hotkeys.get(), &HotkeyService::Pressed, this,
                [this](int modifiers, int vk) { Guard([=] { WMHotKey(modifiers, vk); }); });
        connect(m_platform.hotkeys.get(), &HotkeyService::Refused, this,
                [this](int modifiers, int vk, const QString& reason) {
                    Guard([&] { HotKeyRefused(modifiers, vk, reason); });
                });
    }
}

void TfrmMain::FormCreate() {
    FShotBitmap = std::make_unique<ShotBitmap>();
    FJpeg = std::make_unique<JpegEncoder>();
    ReadLocaleFormats();
    if (FLocaleDateFmt != QLatin1String("yyyy-MM-dd") ||
        FLocaleTimeFmt != QLatin1String("HH:mm:ss"))
        SetLocaleFormats();
    // A stored value that does not convert ends the loading at that step; the
    // error box shows it and the rest of the start-up still runs, so that the
    // window, its time fields and the hotkeys work.
    Guard([this] { LoadSettings(); });
    Guard([this] { UpdateMarkLayout(); });
    m_countdown->NewRun(ShotTimeSentinel(m_formats));
    FShotTime = ShotTimeSentinel(m_formats);
    pgc1->setCurrentWidget(tsSavePath);
    CentreNumeral();
    Guard([this] { ApplyHotKey(Setting::HotKeyShow, edtHotKeyShow, edtHotKeyCapture); });
    Guard([this] { ApplyHotKey(Setting::HotKeyCapture, edtHotKeyCapture, edtHotKeyShow); });
    ShowHotKeyNote();
    NotePointerSupport();
}

void TfrmMain::FormClose() {
    // Everything the program holds goes back, not only the key applied last.
    m_hotkeyBook->Release(SettingName(Setting::HotKeyShow));
    m_hotkeyBook->Release(SettingName(Setting::HotKeyCapture));
    // A grab in flight still fills the picture: it stays, and nothing is
    // written when it arrives.
    const bool grabInFlight = !m_shotRequests.empty();
    m_shotRequests.clear();
    if (!grabInFlight)
        FShotBitmap.reset();
    FJpeg.reset();
}

void TfrmMain::btnExitClick() {
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        m_countdown->Halt();
        tmrTime->stop();
        tmrClearMemory->stop();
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
    if (watched == sTabSheet6 && event->type() == QEvent::Show)
        LoadPromptPicture();
    // The digits-only filter sees only keys that would type something; a
    // key is refused whole when one of its characters is.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
        InsertsText(*static_cast<QKeyEvent*>(event))) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        for (QChar c : text) {
            edtIntervalKeyPress(watched, c);
            if (c.isNull())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::LoadPromptPicture() {
    if (img1->pixmap().isNull())
        img1->setPixmap(QPixmap(QStringLiteral(":/images/prompt.jpg")));
}

void TfrmMain::Guard(const std::function<void()>& f) {
    RunGuarded(f);
}

void TfrmMain::SetMessage(const QString& text) {
    statusPanel1->setText(text);
}

QString TfrmMain::Message() const {
    return statusPanel1->text();
}

void TfrmMain::SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text)
        return;
    {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
    if (const auto handler = m_editHandlers.value(edit))
        (this->*handler)();
}

void TfrmMain::SetChecked(QCheckBox* box, bool checked) {
    if (box->isChecked() == checked)
        return;
    {
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
    if (box == chkIncludeCur)
        chkIncludeCurClick();
    else if (box == ckbSysAutorun)
        ckbSysAutorunClick();
}

void TfrmMain::SetControlImageIndex(int index) {
    m_controlImageIndex = index;
    btnControl->setIcon(QIcon(ilStartStop[index == 0 ? 0 : 1]));
}

void TfrmMain::ApplyMarkFont() {
    lblFullMarkText->setFont(markFont.ToQFont());
    QPalette p = lblFullMarkText->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(markFont.color));
    lblFullMarkText->setPalette(p);
}

void TfrmMain::StoreString(Setting key, const QString& value) {
    if (!StoreSetting(key, value))
        SetMessage(QStringLiteral("设置保存失败: ") + ConfigFilePath());
}

void TfrmMain::StoreInteger(Setting key, int value) {
    if (!StoreSetting(key, value))
        SetMessage(QStringLiteral("设置保存失败: ") + ConfigFilePath());
}
