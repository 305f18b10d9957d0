#include "desktop/MemoryTrim.h"

#include <malloc.h>

// glibc keeps freed heap, also whole arenas of finished threads, until asked
// to give it back; there is no working set to shrink on Linux.
void TrimWorkingSet() {
    malloc_trim(0);
}
