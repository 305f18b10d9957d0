#pragma once

#include <windows.h>

// One press of the left Shift through SendInput, as a keyboard's: input
// that ends idle. True when both events went in.
inline bool PressShift() {
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_SHIFT;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, keys, sizeof(INPUT)) == 2;
}
