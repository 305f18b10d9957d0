// The fakes are header-only; this unit gives their library a body for moc.
#include "support/FakeSessionState.h"
