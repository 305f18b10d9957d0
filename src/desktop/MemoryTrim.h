#pragma once

// Returns the process's freed memory to the system.
void TrimWorkingSet();
