# Installs Snapvane as a desktop program (executable, launcher, icons,
# AppStream data) and describes its Debian package for CPack.
#   cmake --install build [--prefix /usr]
#   (cd build && cpack -G DEB)

include(GNUInstallDirs)

# One name for the launcher, the icon and the AppStream component, so that
# software centres and docks can tie them together.
set(SNAPVANE_APP_ID "io.github.snapvane.Snapvane")
set(SNAPVANE_HOMEPAGE "https://snapvane.github.io/")

set(_pkg ${CMAKE_CURRENT_LIST_DIR})
set(_icons ${PROJECT_SOURCE_DIR}/src/resources/icons)

install(TARGETS snapvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# KWin lets a program take screenshots (ScreenShot2) only when its desktop
# entry names that interface and its Exec is the executable's absolute path.
# The prefix is final only when installing (cmake --install --prefix, CPack),
# so the entry is written then.
set(_entry_out ${CMAKE_CURRENT_BINARY_DIR}/${SNAPVANE_APP_ID}.desktop)
install(CODE "
    set(_bindir \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${_bindir}\")
        set(_bindir \"\${CMAKE_INSTALL_PREFIX}/\${_bindir}\")
    endif()
    file(READ \"${_pkg}/${SNAPVANE_APP_ID}.desktop\" _entry)
    string(REPLACE \"@SNAPVANE_EXEC@\" \"\${_bindir}/snapvane\" _entry \"\${_entry}\")
    file(WRITE \"${_entry_out}\" \"\${_entry}\")
")
install(FILES ${_entry_out} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/${SNAPVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_icons}/snapvane-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME ${SNAPVANE_APP_ID}.png)
install(FILES ${_icons}/snapvane-128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME ${SNAPVANE_APP_ID}.png)
install(FILES ${_icons}/snapvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${SNAPVANE_APP_ID}.svg)

set(CPACK_PACKAGE_NAME "snapvane")
set(CPACK_PACKAGE_VENDOR "The Snapvane developers")
set(CPACK_PACKAGE_CONTACT "The Snapvane developers <snapvane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timed screenshots with a watermark line, filed by day")
set(CPACK_PACKAGE_HOMEPAGE_URL ${SNAPVANE_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Lines of the long description as Debian wants them, under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Snapvane (青禾快照) photographs the primary screen every few seconds and
on demand, stamps one line of watermark text on each picture and writes
the JPEG files into one folder per day. Its window is in simplified Chinese.")
# Depends comes from the libraries the executable really links (dpkg-shlibdeps):
# Qt 6 Widgets and Gui (which carries the xcb platform plugin), libjpeg and XCB.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts in Chinese (the standard dialogs, buttons and menus) are a
# data package that no library links, so it is named here; CPack adds the
# libraries' packages after it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# The window's texts need a CJK font (a light TrueType one keeps the running
# program small), the watermark's default a Song face; folders are opened
# with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback, fonts-noto-cjk, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
