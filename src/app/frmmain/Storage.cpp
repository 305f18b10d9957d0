// The storage options on the window: their rows on the "保存目录" and "图片质量"
// tabs, the keys they store, and the keeper that applies them to the shots
// and the archive.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/StorageKeeper.h"
#include "ui/NumberOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

NumberOption* Row(QWidget* tab, const char* name, bool checkable, const NumberOption::Texts& texts,
                  int max, int fallback, int x, int y, int beforeWidth) {
    return new NumberOption(tab, name, checkable, texts, 1, max, fallback, x, y, beforeWidth, 60);
}

} // namespace

void TfrmMain::BuildStorageRows() {
    // "保存目录", below its three buttons: one column of numbers.
    QWidget* tab = ui->tsSavePath;
    ui->optKeepDays =
        Row(tab, "KeepDays", true,
            {QStringLiteral("只保留最近"), QStringLiteral("天的截图"),
             QStringLiteral("只保留最近 N 个有截图的日子（含今天）；更早的日期文件夹里"
                            "本程序的截图会被删除，其他文件不动"),
             QStringLiteral("保留天数")},
            StorageSettings::kMaxKeepDays, 30, 28, 158, 142);
    ui->optMaxStorageGB = Row(tab, "MaxStorageGB", true,
                              {QStringLiteral("截图最多占用"), QStringLiteral("GB"),
                               QStringLiteral("截图超过 N GB 时，从最早的一天起删除最旧的截图；"
                                              "今天的最后删除，最新一张永远保留"),
                               QStringLiteral("最多占用的 GB 数")},
                              StorageSettings::kMaxStorageGB, 50, 28, 186, 142);
    ui->optMinFreeMB = Row(tab, "MinFreeMB", true,
                           {QStringLiteral("磁盘剩余空间少于"), QStringLiteral("MB 时暂停截屏"),
                            QStringLiteral("剩余空间低于 N MB 时跳过定时截屏，空间恢复后自动继续；"
                                           "手动截屏不受影响"),
                            QStringLiteral("暂停截屏的剩余空间 MB 数")},
                           StorageSettings::kMaxMinFreeMB, 500, 28, 214, 142);
    ui->lblStorageUsage = new QLabel(tab);
    ui->lblStorageUsage->setObjectName(QStringLiteral("lblStorageUsage"));
    ui->lblStorageUsage->setGeometry(28, 244, 430, 16);
    ui->lblStorageUsage->setFocusPolicy(Qt::NoFocus);
    ui->lblStorageUsage->setAccessibleName(QStringLiteral("截图占用"));
    ui->lblStorageUsage->setToolTip(
        QStringLiteral("根目录下本程序的截图现在占用的空间，以及按最近几天的速度还能保存多少天"));

    // "图片质量", below the quality.
    QWidget* tab2 = ui->sTabSheet2;
    ui->chkSkipUnchanged = new QCheckBox(QStringLiteral("画面无变化时不保存"), tab2);
    ui->chkSkipUnchanged->setObjectName(QStringLiteral("chkSkipUnchanged"));
    ui->chkSkipUnchanged->setGeometry(117, 201, 220, 22);
    ui->chkSkipUnchanged->setToolTip(QStringLiteral(
        "定时截屏与上一张保存的截图相比变化不到屏幕的 2% 时不保存（不计本程序的窗口）；"
        "手动截屏总会保存"));
    ui->optKeepEveryMinutes = Row(tab2, "KeepEveryMinutes", false,
                                  {QStringLiteral("至少每"), QStringLiteral("分钟保存一张"),
                                   QStringLiteral("画面一直不变时，也至少每 N 分钟保存一张"),
                                   QStringLiteral("至少每几分钟保存一张")},
                                  StorageSettings::kMaxKeepEveryMinutes, 10, 137, 228, 51);

    // Keyboard: on from each tab's last control.
    QWidget* prev = ui->btnCleanTodayPic;
    for (NumberOption* o : {ui->optKeepDays, ui->optMaxStorageGB, ui->optMinFreeMB}) {
        setTabOrder(prev, o->First());
        setTabOrder(o->First(), o->Number());
        prev = o->Number();
    }
    setTabOrder(ui->cbbCaptureScreens, ui->chkSkipUnchanged);
    setTabOrder(ui->chkSkipUnchanged, ui->optKeepEveryMinutes->Number());
}

void TfrmMain::ConnectStorage() {
    m_storage = std::make_unique<StorageKeeper>();
    connect(m_storage.get(), &StorageKeeper::Told, this,
            [this](const QString& text) { SetMessage(QLatin1Char(' ') + text); });
    connect(m_storage.get(), &StorageKeeper::UsageLineChanged, ui->lblStorageUsage,
            &QLabel::setText);
    const std::pair<NumberOption*, Setting> rows[] = {
        {ui->optKeepDays, Setting::KeepDays},
        {ui->optMaxStorageGB, Setting::MaxStorageGB},
        {ui->optMinFreeMB, Setting::MinFreeMB},
        {ui->optKeepEveryMinutes, Setting::KeepEveryMinutes}};
    for (const auto& [row, key] : rows)
        connect(row, &NumberOption::Changed, this,
                [this, key = key](int value) { Guard([&] { StorageOptionChange(key, value); }); });
    connect(ui->chkSkipUnchanged, &QCheckBox::clicked, this,
            [this] { Guard([this] { chkSkipUnchangedClick(); }); });
}

ShotQueue::Verdict TfrmMain::StorageBeforeGrab(ShotOrigin origin, const ShotOrder& order) {
    if (origin == ShotOrigin::Schedule && !m_storage->BeforeScheduledGrab(order.root))
        return ShotQueue::Verdict::Skip(QLatin1Char(' ') + m_storage->PausedText());
    return ShotQueue::Verdict::Go();
}

ShotQueue::Verdict TfrmMain::StorageAfterGrab(ShotOrigin origin, const QImage& screen) {
    if (!m_storage->AfterGrab(screen, OwnWindowOn(screen), origin == ShotOrigin::Schedule))
        return ShotQueue::Verdict::Skip(QLatin1Char(' ') + StorageKeeper::UnchangedText());
    return ShotQueue::Verdict::Go();
}

void TfrmMain::LoadStorageSettings() {
    m_storage->Load();
    const StorageSettings& s = m_storage->Settings();
    ui->optKeepDays->SetValue(s.keepDays);
    ui->optMaxStorageGB->SetValue(s.maxStorageGB);
    ui->optMinFreeMB->SetValue(s.minFreeMB);
    ui->chkSkipUnchanged->setChecked(s.skipUnchanged);
    ui->optKeepEveryMinutes->SetValue(s.keepEveryMinutes);
    ui->optKeepEveryMinutes->SetEnabled(s.skipUnchanged);
    StorageArchiveChange();
}

void TfrmMain::StorageArchiveChange() {
    QStringList types;
    for (int i = 0; i < ui->cbbPicType->count(); ++i)
        types << ui->cbbPicType->itemText(i);
    m_storage->SetArchive(FRootPath, types);
}

void TfrmMain::StorageOptionChange(Setting key, int value) {
    StoreInteger(key, value);
    StorageSettings s = m_storage->Settings();
    switch (key) {
    case Setting::KeepDays:
        s.keepDays = value;
        break;
    case Setting::MaxStorageGB:
        s.maxStorageGB = value;
        break;
    case Setting::MinFreeMB:
        s.minFreeMB = value;
        break;
    default:
        s.keepEveryMinutes = value;
        break;
    }
    m_storage->SetSettings(s);
}

void TfrmMain::chkSkipUnchangedClick() {
    const bool on = ui->chkSkipUnchanged->isChecked();
    StoreString(Setting::SkipUnchanged, on ? QStringLiteral("True") : QStringLiteral("False"));
    ui->optKeepEveryMinutes->SetEnabled(on);
    StorageSettings s = m_storage->Settings();
    s.skipUnchanged = on;
    m_storage->SetSettings(s);
}

QRect TfrmMain::OwnWindowOn(const QImage& screen) const {
    // Its clock and countdown change every second: not the screen's content.
    if (!isVisible() || isMinimized())
        return {};
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || primary->geometry().width() <= 0)
        return {};
    const QRect logical = primary->geometry();
    const qreal scale = qreal(screen.width()) / logical.width();
    const QRectF frame(frameGeometry().translated(-logical.topLeft()));
    return QRectF(frame.topLeft() * scale, frame.size() * scale).toAlignedRect();
}
