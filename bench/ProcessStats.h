#pragma once

// What the shot's benchmark reads about its own process and about the
// processes that do part of a shot's work for it, as the system tells it.

#include <sys/types.h>

// Resident memory in KiB; a part the system does not break out is -1.
struct Memory {
    long rss = 0;
    long anon = -1;
    long file = -1;
    long shmem = -1;
};

Memory MemoryNow();
// Page faults of this process so far (the minor ones where they are told
// apart).
long PageFaults();
// Allocations of 256 KiB or more so far, or -1 where they are not counted.
long LargeAllocations();
// The mappings holding most resident memory, largest first; false where the
// system does not list them.
bool PrintLargestMappings(int count);
// The server that draws the display the process is on, when it runs on this
// machine and can be found; 0 otherwise.
pid_t DisplayServerPid();
