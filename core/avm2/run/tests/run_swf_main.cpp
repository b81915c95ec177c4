// Runs the scripts of a SWF without a display list and prints each trace on
// standard output, and nothing else there: the log goes to standard error,
// and so does an uncaught error (exit code 1).
#include <cstdio>
#include <memory>
#include <string>

#include "base/log_writer.hpp"
#include "harness.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MOVIE.swf [--no-optimize]\n", argv[0]);
        return 2;
    }
    pennon::log::log_to_standard_error();
    avm2_run::Options options;
    for (int i = 2; i < argc; ++i)
        if (std::string(argv[i]) == "--no-optimize") options.optimize = false;
    const avm2_run::Outcome out = avm2_run::run_swf(argv[1], options);
    for (const std::string& line : out.lines) std::printf("%s\n", line.c_str());
    if (out.collections_within)
        std::fprintf(stderr, "collections within runs: %llu\n",
                     static_cast<unsigned long long>(out.collections_within));
    std::fflush(stdout);
    if (!out.uncaught.empty()) {
        std::fprintf(stderr, "uncaught: %s\n", out.uncaught.c_str());
        return 1;
    }
    return 0;
}
