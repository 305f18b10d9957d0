#include "desktop/Platform.h"

Platform CreatePlatform() {
    Platform p;
    return p;
}
