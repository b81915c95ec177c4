#pragma once
// The headless AS3 harness of the tests: loads the ABC blocks of a SWF into a
// fresh machine without a display list, runs each block's entry script,
// constructs the document class as a plain script object and collects what
// `trace` prints. Uncaught errors end the run and are reported.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace avm2_run {

struct Options {
    bool optimize = true;
    std::chrono::nanoseconds time_limit = std::chrono::seconds(15);
    // Replaces the monotonic clock of the time limit when set.
    std::chrono::nanoseconds (*now)() = nullptr;
    // The player the machine runs in, as a player gives them.
    uint8_t player_version = 32;
    bool debugger_player = false;
    // A collection at every this-many safe points of the run's loops (0: paced).
    uint32_t collect_every = 0;
};

struct Outcome {
    std::vector<std::string> lines;  // one per trace
    std::string uncaught;            // empty when the run ended normally
    std::vector<std::string> log;    // reported errors (listener errors and the like)
    uint64_t methods_verified = 0;
    uint64_t collections_within = 0;  // collections inside the runs
};

Outcome run_swf(const std::string& path, const Options& options = {});
// The ABC blocks and the document class name of a SWF file.
struct Movie {
    std::vector<std::vector<uint8_t>> abc;
    std::vector<uint32_t> abc_flags;  // DoABC2 flags; 0 for DoABC
    std::string document_class;
    uint8_t version = 10;
};
Movie read_movie(const std::string& path);
// As run_swf, for a movie already read.
Outcome run_movie(const Movie& movie, const Options& options = {});

}  // namespace avm2_run
