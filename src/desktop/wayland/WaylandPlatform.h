#pragma once

#include "desktop/Platform.h"

// The backend for every desktop that is not a plain X server: Wayland
// compositors, whichever platform plugin Qt chose there.
Platform CreateWaylandPlatform();
