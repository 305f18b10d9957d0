#pragma once

#include "desktop/FocusedWindow.h"

#include <QDBusConnection>
#include <QObject>
#include <QTemporaryFile>

#include <memory>

// The window in front on KDE Plasma, told by KWin itself. KWin gives the
// window list on Wayland only to privileged clients, but any program of the
// session may load a KWin script over D-Bus (org.kde.kwin.Scripting): ours
// reports the active window's caption and names to an object of ours on the
// session bus whenever it changes. A question first makes sure every report
// KWin sent before it has been read.
class KWinFocusedWindow final : public FocusedWindow {
public:
    explicit KWinFocusedWindow(QDBusConnection bus = QDBusConnection::sessionBus());
    ~KWinFocusedWindow() override;
    KWinFocusedWindow(const KWinFocusedWindow&) = delete;
    KWinFocusedWindow& operator=(const KWinFocusedWindow&) = delete;

    SessionState::Support Support() override;
    FocusAnswer Current() override;
    // The name KWin knows the script by (snapvane-front-<pid>-<n>).
    const QString& PluginName() const { return m_pluginName; }

    // The receiver of KWin's reports, on the session bus.
    class Reports;

private:
    // Loads and runs the script at the first question; whether KWin took it.
    bool Connect();
    // Reads the reports KWin sent up to now; false when KWin does not answer.
    bool Catch();

    QDBusConnection m_bus;
    int m_instance;
    QString m_pluginName;
    bool m_tried = false;
    bool m_running = false;
    QString m_failure;
    QTemporaryFile m_script;
    std::unique_ptr<Reports> m_reports;
};
