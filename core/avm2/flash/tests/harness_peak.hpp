#pragma once
// Runs a movie through pennon_harness under a small machine's memory ceiling
// and an address space bound, as its own process, and gives its traces, its
// log and its peak resident set.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "core/avm2/flash/tests/harness_run.hpp"
#include "testlib/files/temp_folder.hpp"

namespace flash_test {

struct Measured {
    int status = -1;
    long peak_kib = 0;  // the harness's own peak resident set
    std::string traces;
    std::string log;
};

// Runs the movie `frames` frames under the ceiling of a machine of `ram_mb`
// MB, with its traces, log and the harness's own peak resident set.
inline Measured run_under_ceiling(const std::string& movie, int frames, int ram_mb) {
    testlib::TempFolder dir("harness-peak");
    const auto traces = dir.path / "traces", log = dir.path / "log";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string bound;  // the sanitizers reserve address space of their own
#else
    const std::string bound = "ulimit -v 4194304; ";
#endif
    // The shell becomes the harness, so that the child's usage is its own.
    const std::string cmd = bound + "PENNON_TEST_RAM_MB=" + std::to_string(ram_mb) + " exec " +
                            std::string(HARNESS_EXE) + " --trace --script-timeout=240 '" + movie + "' " +
                            std::to_string(frames) + " >'" + traces.string() + "' 2>'" + log.string() + "'";
    Measured m;
    const pid_t child = ::fork();
    if (child < 0) return m;
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int raw = 0;
    rusage usage{};
    if (::wait4(child, &raw, 0, &usage) != child) return m;
    m.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    m.peak_kib = usage.ru_maxrss;
    m.traces = testlib::read_file(traces);
    m.log = testlib::read_file(log);
    return m;
}

}  // namespace flash_test
