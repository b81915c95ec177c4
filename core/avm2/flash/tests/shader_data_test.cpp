// ShaderData made by a haxe movie from Pixel Bender bytecode it writes
// itself: what the object publishes and how bad bytecode fails.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace shader_data_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

TEST(FlashShaderData, PublishesTheKernelsParametersAndInputs) {
    const auto run = run_harness(program("ShaderDataSetup"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        // The Name record wins over a metadata key "name"; kernel metadata
        // keeps an int plain, a parameter's becomes a one-element array.
        "name: Kernel name",
        "vendorCode: 7 (int)",
        "amount: parameter amount index 0 type float value [0.5] (number)",
        "amount.steps: [3] (array)",
        "whole: parameter whole index 1 type float value [2] (int)",
        "plain: parameter plain index 2 type float4 value null",
        // Inputs count apart from parameters; their texture index is not shown.
        "src: input src index 0 channels 4 width 0",
        "other: input other index 1 channels 3 width 0",
        "dst: none",
        "_OutCoord: none",
        "at the end: Kernel name, position still true",
        "empty: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "cut short: EOFError 2030 Error #2030: End of file was encountered.",
        "null: TypeError 2007 Error #2007: Parameter bytecode must be non-null.",
        "unknown opcode: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
    EXPECT_NE(run.errors.find("Failed to parse a Pixel Bender shader: IO error: failed to fill whole buffer"),
              std::string::npos);
    // The CPU renderer's handle does nothing without a compile failure.
    EXPECT_EQ(run.errors.find("Couldn't compile a Pixel Bender shader"), std::string::npos);
}

}  // namespace

}  // namespace shader_data_test
