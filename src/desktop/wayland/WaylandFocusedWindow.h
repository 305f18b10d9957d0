#pragma once

#include "desktop/FocusedWindow.h"

#include <memory>
#include <vector>

class OwnWaylandConnection;
struct zwlr_foreign_toplevel_manager_v1;

// The window in front on a Wayland desktop. wlroots desktops (sway and its
// kin) tell every client through zwlr_foreign_toplevel_manager_v1: each
// window's title, app_id and whether it is activated. GNOME tells no
// program. KWin tells only clients it has allowed (org_kde_plasma_window_management,
// granted by a desktop entry); on KDE the platform asks KWinFocusedWindow instead.
class WaylandFocusedWindow final : public FocusedWindow {
public:
    WaylandFocusedWindow();
    ~WaylandFocusedWindow() override;

    SessionState::Support Support() override;
    FocusAnswer Current() override;

private:
    struct Toplevel;
    // Binds the manager at the first question; whether the desktop offers it.
    bool Connect();
    // Why this desktop cannot tell, by its name.
    static QString Reason();

    std::unique_ptr<OwnWaylandConnection> m_wayland;
    bool m_tried = false;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    bool m_finished = false;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
};
