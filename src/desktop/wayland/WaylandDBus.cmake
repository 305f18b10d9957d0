# The Wayland backend's ways over the session bus: the Screenshot and
# GlobalShortcuts portals and KWin's ScreenShot2.
find_package(Qt6 REQUIRED COMPONENTS DBus)

set(_wl ${CMAKE_CURRENT_LIST_DIR})
add_library(snapvane_desktop_wayland_dbus STATIC
    ${_wl}/GrabQueue.cpp
    ${_wl}/PrimaryScreen.cpp
    ${_wl}/PortalRequest.cpp
    ${_wl}/PortalShotFile.cpp
    ${_wl}/PortalScreenshotGrabber.cpp
    ${_wl}/KWinScreenShot2Grabber.cpp
    ${_wl}/GlobalShortcutsPortal.cpp
)
target_link_libraries(snapvane_desktop_wayland_dbus PUBLIC snapvane_desktop snapvane_core Qt6::Gui Qt6::DBus)
snapvane_warnings(snapvane_desktop_wayland_dbus)
