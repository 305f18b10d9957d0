#include "ProcessStats.h"

#include <windows.h>

#include <psapi.h>

namespace {

PROCESS_MEMORY_COUNTERS_EX Counters() {
    PROCESS_MEMORY_COUNTERS_EX c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c),
                         sizeof c);
    return c;
}

} // namespace

// The working set; Windows does not say how much of it is file-backed.
Memory MemoryNow() {
    Memory m;
    m.rss = long(Counters().WorkingSetSize / 1024);
    return m;
}

// Soft and hard faults together: Windows counts them as one.
long PageFaults() {
    return long(Counters().PageFaultCount);
}

// The C runtime's malloc lives in a DLL that Qt calls directly; replacing it
// in the executable would not see Qt's buffers.
long LargeAllocations() {
    return -1;
}

bool PrintLargestMappings(int) {
    return false;
}

// The X server under Wine is a process of the host; the caller names it
// (--cpu-of).
pid_t DisplayServerPid() {
    return 0;
}
