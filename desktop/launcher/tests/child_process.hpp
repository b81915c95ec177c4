// Helpers for tests that start a stand-in launcher as a child process.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace launcher_tests {

// Reads up to a newline or the end: a child's line may come in more than one write.
inline std::string read_line(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1) {
        line += c;
        if (c == '\n') break;
    }
    return line;
}

// Kills and reaps the child if the test ends before it does: one left behind
// holds the test's output open, and ctest waits for it until its timeout.
// Set the pid to -1 once the test has reaped the child itself.
struct ChildReaper {
    pid_t& pid;
    ~ChildReaper() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

}  // namespace launcher_tests
