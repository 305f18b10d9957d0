# The Win32 backend's tests, run under Wine like the core's (included from
# tests/CMakeLists.txt on Windows only).
#   snapvane_win32_test(tst_name [DISPLAY] LIBS <targets>)
# DISPLAY: the test needs an X server for Wine to draw on (label
# wine-display, run under scripts/with-display); the others run headless.
function(snapvane_win32_test name)
    cmake_parse_arguments(T "DISPLAY" "" "LIBS" ${ARGN})
    add_executable(${name} windows/${name}.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    snapvane_warnings(${name})
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${SNAPVANE_WINE_TEST})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=windows")
    if(T_DISPLAY)
        set_tests_properties(${name} PROPERTIES LABELS wine-display RUN_SERIAL ON)
    endif()
endfunction()

snapvane_win32_test(tst_win32_backend LIBS snapvane_desktop_win32 snapvane_testsupport_core)

# Hotkeys: a window of ours, and a second process that holds a combination.
add_executable(hotkey_holder windows/hotkey_holder.cpp)
snapvane_warnings(hotkey_holder)
snapvane_win32_test(tst_win32_hotkeys DISPLAY LIBS snapvane_desktop_win32)
add_dependencies(tst_win32_hotkeys hotkey_holder)
target_compile_definitions(tst_win32_hotkeys PRIVATE
    HOTKEY_HOLDER="Z:$<TARGET_FILE:hotkey_holder>")

# The screen copy of a known picture on the X server Wine draws on.
snapvane_win32_test(tst_win32_grab DISPLAY LIBS snapvane_desktop_win32 snapvane_testsupport_jpeg
    Qt6::Gui)
target_sources(tst_win32_grab PRIVATE support/PatternWindow.cpp)

# The same on a monitor at 200 %: a screen of 3840x2160 with LogPixels 192,
# in a Wine prefix of its own (the setting stays in the prefix) on an X
# server of its own.
add_test(NAME tst_win32_grab_200
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display --size 3840x2160
        env SNAPVANE_WINE_DPI=192 SNAPVANE_TEST_SCALE=2
        ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine-test ${SNAPVANE_WINDOWS_DEPS}
        ${CMAKE_BINARY_DIR}/wine-prefix-200 $<TARGET_FILE:tst_win32_grab>
        densityOfTheMonitor patternGrabbedInPlace)
set_tests_properties(tst_win32_grab_200 PROPERTIES LABELS wine-display RUN_SERIAL ON
    ENVIRONMENT "QT_QPA_PLATFORM=windows")

# Every choice of screens on two monitors of different sizes, which Wine
# shows its programs on an Xorg server with the dummy driver (on Xvfb it
# sees one), in a Wine prefix of its own on that server. The X screen's
# background is magenta, so that what lies outside every monitor is not
# black unless the grab makes it so.
add_test(NAME tst_win32_grab_two
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display --monitors 1920x1080,1280x720
        sh -c "xsetroot -solid '#ff00ff' && exec \"$@\"" xsetroot
        ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine-test ${SNAPVANE_WINDOWS_DEPS}
        ${CMAKE_BINARY_DIR}/wine-prefix-two $<TARGET_FILE:tst_win32_grab>
        everyChoiceOnTwoMonitors)
set_tests_properties(tst_win32_grab_two PROPERTIES LABELS wine-display RUN_SERIAL ON
    ENVIRONMENT "QT_QPA_PLATFORM=windows")

# Idle, the lock's notices and the foreground window.
snapvane_win32_test(tst_win32_session DISPLAY LIBS snapvane_desktop_win32 Qt6::Gui)

# The window list through the window itself on the Win32 platform.
snapvane_win32_test(tst_win32_privacy DISPLAY LIBS snapvane_testsupport snapvane_app
    snapvane_desktop_backends snapvane_desktop_win32)
target_sources(tst_win32_privacy PRIVATE support/PrivacyDesktop.cpp)

# A folder opened in the file manager (Wine's explorer draws on the X server).
snapvane_win32_test(tst_win32_shell DISPLAY LIBS snapvane_desktop_win32)

# The program itself: scheduled pictures under their names, and the end.
add_test(NAME tst_win32_program
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/program-run.sh ${SNAPVANE_WINE_TEST}
        $<TARGET_FILE:snapvane>)
set_tests_properties(tst_win32_program PROPERTIES LABELS wine-display RUN_SERIAL ON TIMEOUT 300)

# The user's date and time formats, forced by the program at start.
add_test(NAME tst_win32_program_formats
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/program-formats.sh ${SNAPVANE_WINE_TEST}
        $<TARGET_FILE:snapvane>)
set_tests_properties(tst_win32_program_formats PROPERTIES LABELS wine-display RUN_SERIAL ON
    TIMEOUT 300)

# One instance per settings file, and the commands that reach it.
add_test(NAME tst_win32_program_instance
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/program-instance.sh ${SNAPVANE_WINE_TEST}
        $<TARGET_FILE:snapvane>)
set_tests_properties(tst_win32_program_instance PROPERTIES LABELS wine-display RUN_SERIAL ON
    TIMEOUT 300)

# A key pressed on the X server reaching the capture hotkey.
add_test(NAME tst_win32_program_hotkey
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/program-hotkey.sh ${SNAPVANE_WINE_TEST}
        $<TARGET_FILE:snapvane>)
set_tests_properties(tst_win32_program_hotkey PROPERTIES LABELS wine-display RUN_SERIAL ON
    TIMEOUT 300)

# The installer, which scripts/build-windows makes (cpack) before the tests
# run; the test fails without it.
set(SNAPVANE_INSTALLER ${CMAKE_BINARY_DIR}/Snapvane-${PROJECT_VERSION}-win64.exe)
add_test(NAME tst_win32_installer
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer-run.sh ${SNAPVANE_INSTALLER})
set_tests_properties(tst_win32_installer PROPERTIES LABELS wine-display RUN_SERIAL ON TIMEOUT 600)
