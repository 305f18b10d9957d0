#include "desktop/Platform.h"

#include "desktop/wayland/WaylandPlatform.h"
#include "desktop/x11/X11Platform.h"

#include <cstring>

Platform CreatePlatform() {
    // Tests may build the program with one backend forced.
#ifdef SNAPVANE_FORCE_BACKEND
    if (std::strcmp(SNAPVANE_FORCE_BACKEND, "x11") == 0)
        return CreateX11Platform();
    if (std::strcmp(SNAPVANE_FORCE_BACKEND, "wayland") == 0)
        return CreateWaylandPlatform();
#endif
    if (X11PlatformUsable())
        return CreateX11Platform();
    return CreateWaylandPlatform();
}
