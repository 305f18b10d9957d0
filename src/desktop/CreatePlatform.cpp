#include "desktop/Platform.h"

#include "desktop/wayland/WaylandPlatform.h"
#include "desktop/x11/X11Platform.h"

Platform CreatePlatform() {
    if (X11PlatformUsable())
        return CreateX11Platform();
    return CreateWaylandPlatform();
}
