#pragma once

#include <QString>

#include <functional>
#include <optional>

// The free-space floor checked before a scheduled shot: below it the shot
// is skipped, and the change is told once each way (paused, resumed), not
// at every tick. One system call per check.
class FreeSpaceFloor final {
public:
    using Probe = std::function<std::optional<quint64>(const QString& path)>;
    enum class Change { None, Paused, Resumed };
    struct Check {
        bool shoot = true;
        Change change = Change::None;
    };

    // `probe` tells the free bytes of a path's file system (FreeDiskBytes
    // unless a test gives its own).
    explicit FreeSpaceFloor(Probe probe = {});

    // Whether a scheduled shot into `root` may go ahead with `minFreeMB`
    // (0: no floor). When the free space cannot be told, the shot goes
    // ahead: its own write then says what is wrong.
    Check Before(const QString& root, int minFreeMB);
    bool Paused() const { return m_paused; }

private:
    Probe m_probe;
    bool m_paused = false;
};
