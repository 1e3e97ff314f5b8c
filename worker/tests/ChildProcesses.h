#pragma once
// Worker instances in processes of their own, for the tests in which several instances share one
// queue: each started by fork, waited for, and killed when a test ends before them.

#include <csignal>
#include <cstdlib>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace lumo::test {

class ChildProcesses {
public:
    ChildProcesses() = default;
    ~ChildProcesses() { killAll(); }
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Runs Body in a new process; Body ends the process itself (std::_Exit: nothing of the
    // parent's state may be torn down there).
    template <typename Body>
    pid_t start(Body&& body)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::forward<Body>(body)();
            std::_Exit(127);
        }
        pids_.push_back(pid);
        return pid;
    }
    // The exit status of the process (-1 when it did not end normally).
    int wait(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::erase(pids_, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void killAll()
    {
        for (pid_t p : pids_) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        pids_.clear();
    }

private:
    std::vector<pid_t> pids_;
};

}  // namespace lumo::test
