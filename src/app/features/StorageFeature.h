#pragma once

#include "app/Feature.h"

#include <QRect>
#include <memory>

class NumberOption;
class QCheckBox;
class QLabel;
class StorageKeeper;

// The storage options on the window: their rows on the "保存目录" and "图片质量"
// tabs, the keys they store, and the keeper that applies them to the shots
// (the free-space floor before a scheduled grab, an unchanged screen after
// it, the budget once a picture is written) and to the archive.
class StorageFeature final : public Feature {
    Q_OBJECT
public:
    explicit StorageFeature(FeatureHost host);
    ~StorageFeature() override;

    void Load() override;
    void Start() override;
    void Stop() override;
    void RootChanged() override;

    ShotVerdict BeforeGrab(ShotOrigin origin, const ShotOrder& order) override;
    ShotVerdict AfterGrab(ShotOrigin origin, const ShotOrder& order, const QImage& screen) override;
    void Written(const WrittenPicture& picture) override;

private:
    void Build();
    // The user changed a number (`value` 0: the option is off).
    void OptionChanged(Setting key, int value);
    void SkipUnchangedClicked();
    // Where the main window lies on a grabbed `screen`; empty when hidden.
    QRect OwnWindowOn(const QImage& screen) const;

    FeatureHost m_host;
    std::unique_ptr<StorageKeeper> m_keeper;
    NumberOption* m_keepDays = nullptr;
    NumberOption* m_maxStorageGB = nullptr;
    NumberOption* m_minFreeMB = nullptr;
    QLabel* m_usage = nullptr;
    QCheckBox* m_skipUnchanged = nullptr;
    NumberOption* m_keepEveryMinutes = nullptr;
};
