#pragma once

#include "desktop/SessionState.h"

#include <QObject>
#include <QString>

// The session's lock as Linux desktops publish it over D-Bus, on X11 and
// Wayland alike: logind's LockedHint for our session (system bus; set by
// KDE, GNOME and lockers that tell logind) and the screensaver services of
// the session bus (org.freedesktop.ScreenSaver from KDE and others, GNOME
// Shell's screen shield). Locked while any of them says so.
// No bus is touched before Start or Locked.
class DBusSessionLock final : public QObject {
    Q_OBJECT
public:
    // How long one source may take to answer before its last state counts.
    static constexpr int kCallTimeoutMs = 500;

    explicit DBusSessionLock(QObject* parent = nullptr);

    // Which sources answer here, in words; available when any does.
    SessionState::Support Sources();
    // Subscribes to the sources' change signals; Changed follows.
    void Start();
    void Stop();
    // Asks every source now.
    bool Locked();
    // As the sources last said, asking none.
    bool LastKnown() const {
        return m_sessionLocked || m_saverActive[0] || m_saverActive[1] || m_saverActive[2];
    }

signals:
    void Changed(bool locked);

private:
    struct Saver {
        const char* service;
        const char* path;
        const char* interface;
        const char* slot; // ours, for its ActiveChanged
    };
    static constexpr int kSaverCount = 3;
    static const Saver kSavers[kSaverCount];

    // logind's object for this session; empty when there is none.
    QString SessionPath();
    // Reports a change while watching; the state now.
    bool Update();

private slots:
    void OnSessionProperties(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
    void OnFreedesktopActive(bool active);
    void OnGnomeActive(bool active);
    void OnShieldActive(bool active);

private:
    bool m_resolved = false;
    QString m_sessionPath;
    bool m_watching = false;
    bool m_sessionLocked = false;
    bool m_saverActive[kSaverCount] = {false, false, false};
    bool m_reported = false;
};
