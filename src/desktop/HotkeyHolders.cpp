#include "desktop/HotkeyHolders.h"

#include <algorithm>

bool HotkeyHolders::Held(const Combo& combo) const {
    return std::any_of(m_holders.begin(), m_holders.end(),
                       [&](const auto& holder) { return holder.second == combo; });
}

bool HotkeyHolders::Remove(quint16 id, const Combo& combo) {
    const auto holder = m_holders.find({id, combo});
    if (holder == m_holders.end())
        return false;
    m_holders.erase(holder);
    return !Held(combo);
}

std::vector<HotkeyHolders::Combo> HotkeyHolders::RemoveAll(quint16 id) {
    std::vector<Combo> released;
    for (auto it = m_holders.begin(); it != m_holders.end();) {
        if (it->first == id) {
            released.push_back(it->second);
            it = m_holders.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<Combo> free;
    for (const Combo& combo : released) {
        if (!Held(combo) && std::find(free.begin(), free.end(), combo) == free.end())
            free.push_back(combo);
    }
    return free;
}

std::set<HotkeyHolders::Combo> HotkeyHolders::Combos() const {
    std::set<Combo> combos;
    for (const auto& holder : m_holders)
        combos.insert(holder.second);
    return combos;
}
