# The Windows program as an installer (NSIS, through CPack) and a zip of the
# same files: the executable, the Qt and compiler runtime DLLs it loads and
# the plugins it needs, nothing else. The uninstaller removes only what was
# installed: the user's pictures and %APPDATA%\Snapvane stay.
#   cpack -G NSIS (or ZIP) in the build folder; scripts/build-windows does it.
set(_deps ${SNAPVANE_WINDOWS_DEPS})
set(_gcc /usr/lib/gcc/x86_64-w64-mingw32/12-posix)

install(TARGETS snapvane RUNTIME DESTINATION .)
install(FILES ${_deps}/bin/Qt6Core.dll ${_deps}/bin/Qt6Gui.dll ${_deps}/bin/Qt6Widgets.dll
    ${_gcc}/libstdc++-6.dll ${_gcc}/libgcc_s_seh-1.dll
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
    DESTINATION .)
install(FILES ${_deps}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${_deps}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
# The window's pictures include a JPEG.
install(FILES ${_deps}/plugins/imageformats/qjpeg.dll DESTINATION imageformats)
# Qt's own texts in Chinese, which the program loads from beside itself.
install(FILES ${SNAPVANE_QT_ZH_CN} DESTINATION translations)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME Snapvane)
set(CPACK_PACKAGE_VENDOR Snapvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Snapvane-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Snapvane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Snapvane)
set(CPACK_NSIS_DISPLAY_NAME "青禾快照")
set(CPACK_NSIS_PACKAGE_NAME "青禾快照")
set(CPACK_NSIS_INSTALLED_ICON_NAME snapvane.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_LIST_DIR}/../src/desktop/win32/snapvane.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_LIST_DIR}/../src/desktop/win32/snapvane.ico)
# A Start-menu entry for the program, under its Chinese name.
set(CPACK_PACKAGE_EXECUTABLES snapvane "青禾快照")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer for a 64-bit program (Unicode, for the Chinese names),
# into the 64-bit program folder.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# Debugging information stays in the build folder.
set(CPACK_STRIP_FILES ON)
include(CPack)
