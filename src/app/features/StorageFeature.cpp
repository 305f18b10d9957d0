#include "app/features/StorageFeature.h"

#include "app/StorageKeeper.h"
#include "ui/NumberOption.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <utility>

StorageFeature::StorageFeature(FeatureHost host) : m_host(std::move(host)) {
    StorageKeeper::Seams seams;
    seams.freeSpace = m_host.freeSpace;
    m_keeper = std::make_unique<StorageKeeper>(std::move(seams));
    Build();
    connect(m_keeper.get(), &StorageKeeper::Told, this,
            [this](const QString& text) { m_host.say(QLatin1Char(' ') + text); });
    connect(m_keeper.get(), &StorageKeeper::UsageLineChanged, m_usage, &QLabel::setText);
    const std::pair<NumberOption*, Setting> rows[] = {
        {m_keepDays, Setting::KeepDays},
        {m_maxStorageGB, Setting::MaxStorageGB},
        {m_minFreeMB, Setting::MinFreeMB},
        {m_keepEveryMinutes, Setting::KeepEveryMinutes}};
    for (const auto& [row, key] : rows)
        connect(row, &NumberOption::Changed, this,
                [this, key = key](int value) { m_host.guard([&] { OptionChanged(key, value); }); });
    connect(m_skipUnchanged, &QCheckBox::clicked, this,
            [this] { m_host.guard([this] { SkipUnchangedClicked(); }); });
}

StorageFeature::~StorageFeature() = default;

void StorageFeature::Build() {
    // "保存目录", below its three buttons: one column of numbers.
    QWidget* tab = m_host.savePath.sheet;
    m_keepDays =
        new NumberOption(tab, Setting::KeepDays,
                         {QStringLiteral("只保留最近"), QStringLiteral("天的截图"),
                          QStringLiteral("只保留最近 N 个有截图的日子（含今天）；更早的日期文件夹里"
                                         "本程序的截图会被删除，其他文件不动"),
                          QStringLiteral("保留天数")},
                         28, 158, 142, 60);
    m_maxStorageGB =
        new NumberOption(tab, Setting::MaxStorageGB,
                         {QStringLiteral("截图最多占用"), QStringLiteral("GB"),
                          QStringLiteral("截图超过 N GB 时，从最早的一天起删除最旧的截图；"
                                         "今天的最后删除，最新一张永远保留"),
                          QStringLiteral("最多占用的 GB 数")},
                         28, 186, 142, 60);
    m_minFreeMB =
        new NumberOption(tab, Setting::MinFreeMB,
                         {QStringLiteral("磁盘剩余空间少于"), QStringLiteral("MB 时暂停截屏"),
                          QStringLiteral("剩余空间低于 N MB 时跳过定时截屏，空间恢复后自动继续；"
                                         "手动截屏不受影响"),
                          QStringLiteral("暂停截屏的剩余空间 MB 数")},
                         28, 214, 142, 60);
    m_usage = new QLabel(tab);
    m_usage->setObjectName(QStringLiteral("lblStorageUsage"));
    m_usage->setGeometry(28, 244, 430, 16);
    m_usage->setFocusPolicy(Qt::NoFocus);
    m_usage->setAccessibleName(QStringLiteral("截图占用"));
    m_usage->setToolTip(
        QStringLiteral("根目录下本程序的截图现在占用的空间，以及按最近几天的速度还能保存多少天"));

    // "图片质量", below the quality.
    QWidget* tab2 = m_host.quality.sheet;
    m_skipUnchanged = new QCheckBox(QStringLiteral("画面无变化时不保存"), tab2);
    m_skipUnchanged->setObjectName(QStringLiteral("chkSkipUnchanged"));
    m_skipUnchanged->setGeometry(117, 201, 220, 22);
    m_skipUnchanged->setToolTip(QStringLiteral(
        "定时截屏与上一张保存的截图相比变化不到屏幕的 2% 时不保存（不计本程序的窗口）；"
        "手动截屏总会保存"));
    m_keepEveryMinutes =
        new NumberOption(tab2, Setting::KeepEveryMinutes,
                         {QStringLiteral("至少每"), QStringLiteral("分钟保存一张"),
                          QStringLiteral("画面一直不变时，也至少每 N 分钟保存一张"),
                          QStringLiteral("至少每几分钟保存一张")},
                         137, 228, 51, 60);

    // Keyboard: on from each tab's last control.
    QWidget* prev = m_host.savePath.lastControl;
    for (NumberOption* o : {m_keepDays, m_maxStorageGB, m_minFreeMB}) {
        QWidget::setTabOrder(prev, o->First());
        QWidget::setTabOrder(o->First(), o->Number());
        prev = o->Number();
    }
    QWidget::setTabOrder(m_host.quality.lastControl, m_skipUnchanged);
    QWidget::setTabOrder(m_skipUnchanged, m_keepEveryMinutes->Number());
}

void StorageFeature::Load() {
    m_keeper->Load();
    const StorageSettings& s = m_keeper->Settings();
    m_keepDays->SetValue(s.keepDays);
    m_maxStorageGB->SetValue(s.maxStorageGB);
    m_minFreeMB->SetValue(s.minFreeMB);
    m_skipUnchanged->setChecked(s.skipUnchanged);
    m_keepEveryMinutes->SetValue(s.keepEveryMinutes);
    m_keepEveryMinutes->SetEnabled(s.skipUnchanged);
    RootChanged();
}

void StorageFeature::Start() {
    m_keeper->Start();
}

void StorageFeature::Stop() {
    // A sweep in progress stops within one file operation.
    m_keeper->Stop();
}

void StorageFeature::RootChanged() {
    m_keeper->SetArchive(m_host.rootPath(), m_host.picTypes);
}

ShotVerdict StorageFeature::BeforeGrab(ShotOrigin origin, const ShotOrder& order) {
    if (origin == ShotOrigin::Schedule && !m_keeper->BeforeScheduledGrab(order.root))
        return ShotVerdict::Skip(QLatin1Char(' ') + m_keeper->PausedText());
    return ShotVerdict::Go();
}

ShotVerdict StorageFeature::AfterGrab(ShotOrigin origin, const ShotOrder&, const QImage& screen) {
    if (!m_keeper->AfterGrab(screen, OwnWindowOn(screen), origin == ShotOrigin::Schedule))
        return ShotVerdict::Skip(QLatin1Char(' ') + StorageKeeper::UnchangedText());
    return ShotVerdict::Go();
}

void StorageFeature::Written(const WrittenPicture& picture) {
    m_keeper->Written(picture.day, picture.bytes);
}

void StorageFeature::OptionChanged(Setting key, int value) {
    m_host.stored(StoreSetting(key, value));
    StorageSettings s = m_keeper->Settings();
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
    case Setting::KeepEveryMinutes:
        s.keepEveryMinutes = value;
        break;
    default:
        Q_UNREACHABLE();
    }
    m_keeper->SetSettings(s);
}

void StorageFeature::SkipUnchangedClicked() {
    const bool on = m_skipUnchanged->isChecked();
    m_host.stored(StoreTruthSetting(Setting::SkipUnchanged, on));
    m_keepEveryMinutes->SetEnabled(on);
    StorageSettings s = m_keeper->Settings();
    s.skipUnchanged = on;
    m_keeper->SetSettings(s);
}

QRect StorageFeature::OwnWindowOn(const QImage& screen) const {
    // Its clock and countdown change every second: not the screen's content.
    const QWidget* window = m_host.window;
    if (!window->isVisible() || window->isMinimized())
        return {};
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || primary->geometry().width() <= 0)
        return {};
    const QRect logical = primary->geometry();
    const qreal scale = qreal(screen.width()) / logical.width();
    const QRectF frame(window->frameGeometry().translated(-logical.topLeft()));
    return QRectF(frame.topLeft() * scale, frame.size() * scale).toAlignedRect();
}
