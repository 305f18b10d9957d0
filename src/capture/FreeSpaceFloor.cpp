#include "capture/FreeSpaceFloor.h"

#include "common/ArchiveFiles.h"

FreeSpaceFloor::FreeSpaceFloor(Probe probe)
    : m_probe(probe ? std::move(probe) : Probe(FreeDiskBytes)) {}

FreeSpaceFloor::Check FreeSpaceFloor::Before(const QString& root, int minFreeMB) {
    bool below = false;
    if (minFreeMB > 0) {
        const std::optional<quint64> free = m_probe(root);
        below = free && *free < quint64(minFreeMB) * 1024u * 1024u;
    }
    Check check;
    check.shoot = !below;
    if (below != m_paused)
        check.change = below ? Change::Paused : Change::Resumed;
    m_paused = below;
    return check;
}
