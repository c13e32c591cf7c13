#pragma once
// Runs work in a child process that is killed (SIGKILL, as a phone ends an
// app) at a chosen moment, leaving this process as it was: what the child
// wrote to disk is what a restarted game finds.
//
//   for (int step = 0; killedchild::killedAtFileStep(step, [] { save(); }); ++step)
//       expectWhatARestartFinds();
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCUserSettings.h"

namespace killedchild {

// In a child: the process dies just before its file step number `step`
// (CCDurableFile's steps on any thread, counted from 0 from this call on).
inline void killAtFileStep(int step) {
    auto taken = std::make_shared<std::atomic<int>>(0);
    CCDurableFile::setStepObserver([step, taken](CCDurableFile::Step, const std::string&) {
        if ((*taken)++ == step)
            kill(getpid(), SIGKILL);
    });
}

// Runs `work` in a child that ends once its settings are on disk. True when
// the child was killed on its way (by killAtFileStep); false when it ended.
inline bool runKilled(const std::function<void()>& work) {
    // No writer thread is halfway through a write when the child is made.
    CCUserSettings::waitForWrites();
    const pid_t child = fork();
    if (child == 0) {
        work();
        CCUserSettings::waitForWrites();
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: status " << status;
    return false;
}

// `work` in a child killed just before its file step number `step`.
inline bool killedAtFileStep(int step, const std::function<void()>& work) {
    return runKilled([&] {
        killAtFileStep(step);
        work();
    });
}

} // namespace killedchild
