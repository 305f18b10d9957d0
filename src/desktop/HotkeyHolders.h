#pragma once

#include <QtGlobal>

#include <set>
#include <utility>
#include <vector>

// Which ids hold which combinations, for a backend that takes each
// combination from the system once: the same combination held under two ids
// stays taken until both let it go. An id holds a combination once, however
// often it takes it.
class HotkeyHolders final {
public:
    // Modifier bits and a key code, in the main window's terms.
    using Combo = std::pair<int, int>;

    void Add(quint16 id, const Combo& combo) { m_holders.emplace(id, combo); }
    // Drops one hold; true when it was the combination's last, so the
    // backend gives the combination back.
    bool Remove(quint16 id, const Combo& combo);
    // Drops every hold of `id`; the combinations nobody holds any more.
    std::vector<Combo> RemoveAll(quint16 id);
    void Clear() { m_holders.clear(); }
    // Every combination someone holds.
    std::set<Combo> Combos() const;

private:
    bool Held(const Combo& combo) const;

    std::set<std::pair<quint16, Combo>> m_holders;
};
