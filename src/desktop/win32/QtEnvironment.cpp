#include "desktop/QtEnvironment.h"

// Qt's Windows plugin needs nothing set before it starts.
void PrepareQtEnvironment() {}
