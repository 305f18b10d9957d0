#pragma once

#include "desktop/Platform.h"

// True when Qt runs on its xcb plugin and the X server is a real one, not
// XWayland (where a grab reads black and key grabs see only our own windows).
bool X11PlatformUsable();
// The X11 backend; nothing in it talks to the X server until first used.
Platform CreateX11Platform();
