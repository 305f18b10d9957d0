#pragma once

#include <functional>
#include <sys/resource.h>
#include <sys/types.h>

// Processes that die in the middle of a write, as after a kill -9.

// Runs `write` in a child process that the system kills (SIGXFSZ) as soon as
// it writes past `bytes` into any file. True when the child died that way,
// in the middle of the write.
bool KilledWhileWriting(rlim_t bytes, const std::function<void()>& write);

// The id of a process that has ended.
pid_t EndedProcessId();
