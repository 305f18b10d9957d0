#pragma once

#include <QString>
#include <QStringList>

// Presses modifiers+key as a keyboard would inside KDE, through KWin's fake
// input: `helper` is the built kde-fake-key, `linuxKeyCodes` the keys'
// Linux input codes, modifiers first. The helper is let in by a desktop
// entry of its own, written into the session user's applications folder.
bool PressKdeKeys(const QString& helper, const QStringList& linuxKeyCodes);

// The same through the helper this test was built with (the compile
// definition KDE_FAKE_KEY, set by snapvane_kde_fake_key in CMake); false
// when it was built without one.
inline bool PressKdeKeys(const QStringList& linuxKeyCodes) {
#ifdef KDE_FAKE_KEY
    return PressKdeKeys(QStringLiteral(KDE_FAKE_KEY), linuxKeyCodes);
#else
    (void)linuxKeyCodes;
    return false;
#endif
}

// Whether this session's desktop is KDE Plasma.
bool OnKde();
