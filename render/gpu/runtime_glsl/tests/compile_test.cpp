/*
 * Checks that a valid fragment shader becomes SPIR-V, that bad texts fail at the expected step,
 * and that compiling works from several threads at once.
 */
#include "render/gpu/runtime_glsl/compile.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace compile_test {

namespace {

using pennon_runtime_glsl::compile_glsl;
using pennon_runtime_glsl::Stage;

const char* const FRAGMENT = R"(#version 450
layout(set = 0, binding = 0, std140) uniform Colour { vec4 colour; };
layout(location = 0) out vec4 out_color;
void main() { out_color = colour; }
)";

TEST(RuntimeGlsl, CompilesAndRefuses) {
    auto words = compile_glsl(FRAGMENT, Stage::Fragment);
    ASSERT_TRUE(words.has_value()) << words.error().message;
    // A SPIR-V module starts with a five-word header, so more than five words means that
    // instructions follow.
    ASSERT_GT(words->size(), 5u);
    EXPECT_EQ((*words)[0], 0x07230203u);  // the SPIR-V magic number

    // The last two cases parse without error and fail at linking, where the missing entry point is
    // noticed.
    struct Case {
        const char* name;
        const char* text;
        Stage stage;
        const char* starts;
    } cases[] = {
        {"syntax", "#version 450\nvoid main() { x = ; }\n", Stage::Fragment, "GLSL compile failed"},
        {"types", "#version 450\nlayout(location = 0) out vec4 c;\nvoid main() { c = ivec3(1); }\n", Stage::Fragment,
         "GLSL compile failed"},
        {"no main", "#version 450\nvoid other() {}\n", Stage::Vertex, "GLSL link failed"},
        {"empty", "", Stage::Vertex, "GLSL link failed"},
    };
    for (const auto& c : cases) {
        auto r = compile_glsl(c.text, c.stage);
        ASSERT_FALSE(r.has_value()) << c.name;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the compiler's own wording open.
        EXPECT_EQ(r.error().message.rfind(c.starts, 0), 0u) << c.name << ": " << r.error().message;
    }
}

TEST(RuntimeGlsl, CompilesOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 5; ++k)
                if (compile_glsl(FRAGMENT, Stage::Fragment)) ++good;
        });
    // Joining first makes the count final: 4 threads with 5 compiles each give 20.
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 20);
}

}  // namespace

}  // namespace compile_test
