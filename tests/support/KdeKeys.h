#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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

// Presses the keys through `helper` as PressKdeKeys does until `arrived`
// holds, waiting up to five seconds after each press, at most `presses`
// times. In the headless KDE a press made soon after a shortcut was bound
// has now and then not arrived (rarely; the cause is not known): a press
// made again is said in the log. False when the helper failed or no press
// arrived.
bool PressKdeKeysUntil(const QString& helper, const QStringList& linuxKeyCodes,
                       const std::function<bool()>& arrived, int presses = 3);

// The same through the helper this test was built with; inline, as
// PressKdeKeys above, so that the test's own compile definition counts.
inline bool PressKdeKeysUntil(const QStringList& linuxKeyCodes,
                              const std::function<bool()>& arrived, int presses = 3) {
#ifdef KDE_FAKE_KEY
    return PressKdeKeysUntil(QStringLiteral(KDE_FAKE_KEY), linuxKeyCodes, arrived, presses);
#else
    (void)linuxKeyCodes;
    (void)arrived;
    (void)presses;
    return false;
#endif
}

// Waits until KDE's shortcut service (kglobalaccel, inside KWin) has the
// shortcut `shortcutId` of `component` on the key `qtKey` (a Qt key with
// its modifiers, as Qt::ControlModifier | Qt::Key_F5) and the component
// active: from then on a press of that key reaches the shortcut's owner.
// The portal answers before that is so. Polls for up to `timeoutMs`; on
// failure says what it saw last.
bool WaitForKdeShortcut(const QString& component, const QString& shortcutId, int qtKey,
                        int timeoutMs = 60000);

// The component of KDE's shortcut service that KDE's portal files the
// program's shortcuts under: its session token ("snapvane") up to Plasma
// 5.27; Plasma 6 names it "token_" and the token for a program without an
// application id.
QString KdeShortcutComponent();
// Whether this session's desktop is KDE Plasma.
bool OnKde();
