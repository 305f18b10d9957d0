#include "desktop/wayland/WaylandFocusedWindow.h"

#include "desktop/wayland/OwnWaylandConnection.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>
#include <wayland-client.h>

namespace {

template <typename... Args> void Ignore(void*, Args...) {}

} // namespace

// One window as the compositor describes it; a description takes effect at
// its `done`, so a half-told change is never read.
struct WaylandFocusedWindow::Toplevel {
    WaylandFocusedWindow* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    QString title, appId;
    bool activated = false;
    QString pendingTitle, pendingAppId;
    bool pendingActivated = false;

    ~Toplevel() {
        if (handle)
            zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }

    static void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        static_cast<Toplevel*>(data)->pendingTitle = QString::fromUtf8(title);
    }
    static void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        static_cast<Toplevel*>(data)->pendingAppId = QString::fromUtf8(appId);
    }
    static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        bool activated = false;
        const auto* state = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            activated |= state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        static_cast<Toplevel*>(data)->pendingActivated = activated;
    }
    static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* self = static_cast<Toplevel*>(data);
        self->title = self->pendingTitle;
        self->appId = self->pendingAppId;
        self->activated = self->pendingActivated;
    }
    static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* self = static_cast<Toplevel*>(data);
        auto& list = self->owner->m_toplevels;
        list.erase(std::find_if(list.begin(), list.end(),
                                [self](const auto& t) { return t.get() == self; }));
    }
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kListener = {
        &OnTitle,
        &OnAppId,
        &Ignore<zwlr_foreign_toplevel_handle_v1*, wl_output*>,
        &Ignore<zwlr_foreign_toplevel_handle_v1*, wl_output*>,
        &OnState,
        &OnDone,
        &OnClosed,
        &Ignore<zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*>};
};

WaylandFocusedWindow::WaylandFocusedWindow() = default;

WaylandFocusedWindow::~WaylandFocusedWindow() {
    m_toplevels.clear();
    if (m_manager)
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
}

bool WaylandFocusedWindow::Connect() {
    if (m_tried)
        return m_manager != nullptr;
    m_tried = true;
    auto wayland = std::make_unique<OwnWaylandConnection>();
    if (!wayland->Open())
        return false;
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wayland->Bind(&zwlr_foreign_toplevel_manager_v1_interface, 3));
    if (!m_manager)
        return false;
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
            auto* self = static_cast<WaylandFocusedWindow*>(data);
            auto toplevel = std::make_unique<Toplevel>();
            toplevel->owner = self;
            toplevel->handle = handle;
            zwlr_foreign_toplevel_handle_v1_add_listener(handle, &Toplevel::kListener,
                                                         toplevel.get());
            self->m_toplevels.push_back(std::move(toplevel));
        },
        [](void* data, zwlr_foreign_toplevel_manager_v1*) {
            static_cast<WaylandFocusedWindow*>(data)->m_finished = true;
        }};
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &listener, this);
    m_wayland = std::move(wayland);
    // The windows that are there already come before this answer.
    return m_wayland->Roundtrip();
}

QString WaylandFocusedWindow::Reason() {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        return QStringLiteral("GNOME 的 Wayland 会话不向任何程序透露前台窗口");
    if (desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return QStringLiteral("KWin 只向获准的程序透露窗口 (org_kde_plasma_window_management)，"
                              "本程序尚未使用");
    return QStringLiteral("此桌面不向程序透露前台窗口 (没有 wlr-foreign-toplevel-management)");
}

SessionState::Support WaylandFocusedWindow::Support() {
    if (Connect())
        return {true, QStringLiteral("前台窗口来自混成器 (wlr-foreign-toplevel-management)")};
    return {false, Reason()};
}

FocusAnswer WaylandFocusedWindow::Current() {
    if (!Connect())
        return FocusAnswer::Unknown(Reason());
    // Every change the compositor sent up to this moment is read first.
    if (m_finished || !m_wayland->Roundtrip())
        return FocusAnswer::Unknown(QStringLiteral("混成器没有回答前台窗口"));
    for (const auto& toplevel : m_toplevels) {
        if (toplevel->activated) {
            WindowIdentity identity{toplevel->title, {}};
            if (!toplevel->appId.isEmpty())
                identity.programs << toplevel->appId;
            return FocusAnswer::Window(identity);
        }
    }
    return FocusAnswer::Nothing();
}
