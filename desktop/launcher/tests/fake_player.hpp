#pragma once
// A stand-in player for the start and watcher tests: a shell script that
// writes its arguments and environment where the test reads them, then acts
// as FAKE_PLAYER_MODE says: "show" removes the marker (its window showed),
// "stay" also waits until it is signalled, "exit N" ends at once with N.
#include "testlib/files/temp_folder.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace launcher_tests {

inline std::filesystem::path write_fake_player(const std::filesystem::path& folder) {
    auto path = folder / "fake-player";
    std::ofstream(path) << "#!/bin/sh\n"
                           "out=\"$FAKE_PLAYER_OUT/$$\"\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.args\"\n"
                           "env > \"$out.env\"\n"
                           "case \"$FAKE_PLAYER_MODE\" in\n"
                           "  show) rm -f \"$PENNON_LAUNCHER_STARTING\"; exit 0;;\n"
                           "  stay) rm -f \"$PENNON_LAUNCHER_STARTING\"; exec sleep 1000;;\n"
                           "  hide) exec sleep 1000;;\n"
                           "  exit*) exit ${FAKE_PLAYER_MODE#exit };;\n"
                           "esac\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

inline std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// What one run of the fake player wrote: the files of its only run.
inline std::filesystem::path only_run(const std::filesystem::path& out, const std::string& ext) {
    for (const auto& e : std::filesystem::directory_iterator(out))
        if (e.path().extension() == ext) return e.path();
    return {};
}

}  // namespace launcher_tests
