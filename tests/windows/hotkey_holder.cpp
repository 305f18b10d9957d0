// A second program for the hotkey test: takes Ctrl+<F-key> with
// RegisterHotKey on a window of its own, says "held" (or the error number)
// on stdout and keeps it until its input closes.
//   hotkey_holder <F-key number 1..12>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const int f = std::atoi(argv[1]);
    const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!window || !RegisterHotKey(window, 1, MOD_CONTROL, UINT(VK_F1 + f - 1))) {
        std::printf("error %lu\n", GetLastError());
        std::fflush(stdout);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    UnregisterHotKey(window, 1);
    return 0;
}
