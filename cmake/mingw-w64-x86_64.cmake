# Cross-compiles for 64-bit Windows with Debian's mingw-w64 and runs the
# results under Wine.
#
# The libraries mingw lacks (libjpeg-turbo, Qt) come from scripts/windows-deps;
# pass its prefix as -DSNAPVANE_WINDOWS_DEPS=<dir> or in the environment
# variable of the same name.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_triple x86_64-w64-mingw32)
# The posix thread model: the default win32 one has no std::thread or
# std::mutex in GCC 12.
set(CMAKE_C_COMPILER ${_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_triple}-windres)

if(NOT SNAPVANE_WINDOWS_DEPS AND DEFINED ENV{SNAPVANE_WINDOWS_DEPS})
    set(SNAPVANE_WINDOWS_DEPS "$ENV{SNAPVANE_WINDOWS_DEPS}")
endif()
set(SNAPVANE_WINDOWS_DEPS "${SNAPVANE_WINDOWS_DEPS}"
    CACHE PATH "Prefix holding libjpeg-turbo and Qt built for mingw")
# try_compile() projects read this file again: hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SNAPVANE_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triple})
if(SNAPVANE_WINDOWS_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${SNAPVANE_WINDOWS_DEPS}")
endif()
# Programs run on the build machine; headers, libraries and packages must be
# the Windows ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config likewise: the prefix's .pc files and mingw's, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${SNAPVANE_WINDOWS_DEPS}/lib/pkgconfig:/usr/${_mingw_triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Qt for Windows runs its moc, rcc and uic from Debian's own Qt of the same
# version.
if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Host Qt for the code generators")
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake
        CACHE PATH "CMake packages of the host Qt")
endif()

# wine64 itself, not the wine wrapper, which complains about a missing wine32.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
