#pragma once
#include "base/switches.hpp"
// Programs written once in a JavaScript subset: node runs them as they are,
// twin.js compiles them for the AVM1 assembler.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace avm1_twin {

// A program of the subset and how many lines it traces at least.
struct TwinCase {
    const char* name;
    const char* program;
    size_t min_lines;
};

inline std::filesystem::path tests_dir() {
    if (const char* root = pennon::read_switch("PENNON_SOURCE_DIR"))
        return std::filesystem::path(root) / "core/avm1/tests";
        // Test discovery lists the tests without ctest's environment.
#ifdef PENNON_AVM1_TESTS_DIR
    return PENNON_AVM1_TESTS_DIR;
#else
    return "core/avm1/tests";
#endif
}

inline std::string shell(const std::string& command, const std::string& input = {}) {
    std::string out;
    std::string cmd = command;
    std::filesystem::path tmp;
    if (!input.empty()) {
        tmp = std::filesystem::temp_directory_path() /
              ("avm1_twin_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()) + ".js");
        FILE* f = std::fopen(tmp.c_str(), "wb");
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
        cmd += " " + tmp.string();
    }
    FILE* p = popen(cmd.c_str(), "r");
    if (p) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << cmd;
    }
    if (!tmp.empty()) std::filesystem::remove(tmp);
    return out;
}

inline std::string twin_script() { return (tests_dir() / "twin.js").string(); }

// What node prints for the program file (with TZ set when given).
inline std::string node_run(const std::filesystem::path& file, const std::string& tz = {}) {
    return shell((tz.empty() ? "" : "TZ=" + tz + " ") + "node " + twin_script() + " run " + file.string());
}

// The assembler text of a program file, or of program text.
inline std::string compile_file(const std::filesystem::path& file) {
    return shell("node " + twin_script() + " asm " + file.string());
}
inline std::string compile(const std::string& source) { return shell("node " + twin_script() + " asm", source); }

}  // namespace avm1_twin
