#pragma once
// Runs a movie through pennon_harness (the player with its machine, frames
// on a fake clock) and gives what scripts traced, line by line, with the
// exit status and what went to stderr.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "testlib/files/temp_folder.hpp"

namespace flash_test {

struct HarnessRun {
    int status = -1;
    std::vector<std::string> traces;
    std::string errors;  // the harness's log
};

inline std::string program(const std::string& name) { return std::string(AVM2_FLASH_PROGRAMS) + "/" + name + ".swf"; }

// `collect`: a full collection of the player's arena after every frame;
// `flags`: more of the harness's flags.
inline HarnessRun run_harness(const std::string& movie, int frames, bool collect = false,
                              const std::string& flags = "") {
    testlib::TempFolder out("flash");
    const std::filesystem::path log = out.path / "log", traces = out.path / "traces";
    const std::string cmd = std::string(HARNESS_EXE) + " '" + movie + "' " + std::to_string(frames) + " '" +
                            (out.path / "frames").string() + "' '--trace=" + traces.string() + "'" +
                            (collect ? " --collect" : "") + (flags.empty() ? "" : " " + flags) + " >'" + log.string() +
                            "' 2>&1";
    HarnessRun run;
    const int status = std::system(cmd.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string all = testlib::read_file(traces);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        run.traces.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    run.errors = testlib::read_file(log);
    return run;
}

}  // namespace flash_test
