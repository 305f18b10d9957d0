#pragma once

// Hands the process's freed memory back to the system, then handles the
// events that are waiting.
void ClearMemory();
