#include "support/KilledWrite.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

bool KilledWhileWriting(rlim_t bytes, const std::function<void()>& write) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            try {
                write();
            } catch (...) {
            }
        }
        ::_exit(0); // not killed: the caller sees the failure
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
