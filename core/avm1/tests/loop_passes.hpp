#pragma once
// A body run in a loop of passes against the same passes written out one
// after another: the loop's ops run decoded and warmed, the written-out
// passes each once, so any fast path the loop takes must trace what the
// actions run once trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace avm1_loop_passes {

struct Case {
    const char* setup;  // run once before the passes
    const char* body;   // one pass; `pass` counts from 0, `line` is traced after it
};

constexpr int kPasses = 4;

inline std::string looped(const Case& c) {
    return std::string(c.setup) + "\nfor (var pass = 0; pass < " + std::to_string(kPasses) +
           "; pass++) { var line = \"\"; " + c.body + " trace(line); }\n";
}

inline std::string written_out(const Case& c) {
    std::string s = std::string(c.setup) + "\nvar pass = 0;\n";
    for (int i = 0; i < kPasses; ++i)
        s += "pass = " + std::to_string(i) + "; var line = \"\"; " + c.body + " trace(line);\n";
    return s;
}

// Each case, looped and written out, in each version.
inline void expect_loops_as_written_out(std::initializer_list<Case> cases,
                                        std::initializer_list<uint8_t> versions = {5, 6, 7, 8, 10}) {
    for (const Case& c : cases) {
        const std::string loop_asm = avm1_twin::compile(looped(c));
        const std::string once_asm = avm1_twin::compile(written_out(c));
        ASSERT_FALSE(loop_asm.empty()) << c.body;
        ASSERT_FALSE(once_asm.empty()) << c.body;
        for (const uint8_t version : versions) {
            const auto once = avm1_machine_test::run_program(once_asm, version);
            const auto loop = avm1_machine_test::run_program(loop_asm, version);
            ASSERT_EQ(once.traces.size(), size_t(kPasses)) << "v" << int(version) << ": " << c.body;
            EXPECT_EQ(loop.joined(), once.joined()) << "v" << int(version) << ": " << c.body;
        }
    }
}

}  // namespace avm1_loop_passes
