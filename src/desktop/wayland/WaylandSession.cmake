# The session's idle state and the window in front, from the compositor over
# a Wayland connection of our own; protocol descriptions kept in protocols/.
add_library(snapvane_wayland_session STATIC
    ${CMAKE_CURRENT_LIST_DIR}/KWinFocusedWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OwnWaylandConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaylandFocusedWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaylandSessionState.cpp
)
foreach(xml ext-idle-notify-v1 kde-idle wlr-foreign-toplevel-management-unstable-v1)
    snapvane_wayland_protocol(snapvane_wayland_session ${CMAKE_CURRENT_LIST_DIR}/protocols/${xml}.xml)
endforeach()
target_include_directories(snapvane_wayland_session PUBLIC ${SRC})
target_link_libraries(snapvane_wayland_session PUBLIC snapvane_desktop snapvane_desktop_xdg Qt6::DBus
    PRIVATE PkgConfig::WAYLAND_CLIENT)
snapvane_warnings(snapvane_wayland_session)
