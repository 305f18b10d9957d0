#pragma once

#include <QString>
#include <QStringList>

// Presses modifiers+key as a keyboard would inside KDE, through KWin's fake
// input: `helper` is the built kde-fake-key, `linuxKeyCodes` the keys'
// Linux input codes, modifiers first. The helper is let in by a desktop
// entry of its own, written into the session user's applications folder.
bool PressKdeKeys(const QString& helper, const QStringList& linuxKeyCodes);
