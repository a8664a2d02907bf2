#pragma once

#include "platform/system/KeptReplacement.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a child process, which a hook `work` sets up ends with
// `_exit(0)` as a kill or a power cut would end it; true when it ended there.
inline bool endedInChildProcess(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        try {
            work();
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `work` in a child process that ends just before step `step` of a file
// replacement; true when it ended there.
inline bool killedAtReplacementStep(int step, const std::function<void()>& work) {
    return endedInChildProcess([&] {
        sys::setReplacementStepHookForTesting([step](int at) {
            if (at == step)
                ::_exit(0);
        });
        work();
    });
}
