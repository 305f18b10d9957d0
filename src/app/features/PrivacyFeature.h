#pragma once

#include "app/Feature.h"
#include "app/PrivacyGuard.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class UpDown;

// The privacy tab: no scheduled picture while the session is locked or
// nobody is at it, and none while a listed window is in front. The decisions
// are PrivacyGuard's; this builds the tab, loads and stores its options, asks
// the guard around each grab and shows its pauses.
class PrivacyFeature final : public Feature {
    Q_OBJECT
public:
    explicit PrivacyFeature(FeatureHost host);
    ~PrivacyFeature() override;

    void Load() override;
    void StartupSaid() override;
    bool HoldsSchedule() const override;

    ShotVerdict BeforeGrab(ShotOrigin origin, const ShotOrder& order) override;
    ShotVerdict AfterGrab(ShotOrigin origin, const ShotOrder& order, const QImage& screen) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Apply();
    // The idle pause's minutes as the tab sets them: 0 while unchecked.
    int IdleMinutes() const;
    void LockedClicked();
    void IdleClicked();
    void IdleMinutesChanged();
    void ListChanged();
    void ShowPause(PrivacyGuard::Pause pause);
    // Disables, with the reason as tooltip, an option this desktop cannot
    // keep; asked the first time the tab shows.
    void NoteSupport();
    // What to tell when the lock pause is on where the desktop cannot tell
    // a lock; empty otherwise.
    QString LockUnknown() const;

    FeatureHost m_host;
    std::unique_ptr<PrivacyGuard> m_guard;
    QCheckBox* m_pauseWhenLocked = nullptr;
    QCheckBox* m_pauseIdle = nullptr; // "离开" [N] "分钟后暂停截屏"
    QLineEdit* m_idleMinutes = nullptr;
    UpDown* m_idleSteps = nullptr;
    QLabel* m_idleUnit = nullptr;
    QLabel* m_listLabel = nullptr;
    QPlainTextEdit* m_list = nullptr; // one entry a line
    bool m_supportNoted = false;
    // What loading found wrong, told once start-up has said its own.
    QString m_problems;
};
