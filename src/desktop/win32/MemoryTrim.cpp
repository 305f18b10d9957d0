#include "desktop/MemoryTrim.h"

#include <windows.h>

// Moves the process's pages out of its working set; they come back from the
// standby list when touched again.
void TrimWorkingSet() {
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
}
