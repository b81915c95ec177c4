// The all-GPU path's lines about the device set's decisions.
#include "desktop/player/gpu_path_lines.hpp"

#include <gtest/gtest.h>

namespace pennon_player::gpu_path_lines_test {
namespace {

using pennon_webgpu::Api;

// The part of the stroke line that all cases share. What follows it says whether lines are snapped
// to whole pixels and why.
const std::string kStrokes =
    "Solid, gradient and bitmap strokes drawn at their width per draw in the vertex shader (colour vertices 20 bytes: "
    "Unorm8x4 colour, Float16x2 normal; gradient and bitmap stroke vertices 24 bytes, their own pipelines), by Flash "
    "32's thin-line rules at LOW, MEDIUM and HIGH (pixel hinting, per-end caps)";

TEST(GpuPathLines, TheVertexAndStrokeLinesFollowTheDecisions) {
    struct Case {
        // Filled by position below, so swapping two of the bools would still compile and only show
        // as a wrong line.
        DeviceDecisions d;
        std::vector<std::string> lines;
    };
    // The optional text comes out first as a line of its own, so the last case has three lines and
    // the others two. In that case the second and third flags are both set, and the GL reason for
    // binding per draw wins.
    const Case cases[] = {
        {{std::nullopt, false, true, true, "Apple M5", Api::Metal},
         {"Vertex buffers bound whole with base_vertex",
          kStrokes + ", horizontal and vertical lines snapped to whole pixels (verified on Apple M5 with Metal despite "
                     "Metal's fast math)"}},
        {{std::nullopt, false, false, true, "Apple M1", Api::Metal},
         {"Vertex buffers bound per draw (no base vertex support)",
          kStrokes + ", horizontal and vertical lines snapped to whole pixels (not verified, turned on by "
                     "PENNON_UNVERIFIED=off on Apple M1 with Metal despite Metal's fast math)"}},
        {{std::string("Left unverified on Mali: partial redraws."), true, true, false, "Mali-G78", Api::Gl},
         {"Left unverified on Mali: partial redraws.", "Vertex buffers bound per draw (GL on Mali, Intel or PowerVR)",
          kStrokes + " (whole-pixel snap of horizontal and vertical lines off on Mali-G78 with Gl: Metal's fast math, "
                     "not verified on this GPU)"}},
    };
    // Compares whole vectors, so an extra, missing or moved line fails as well as a changed word.
    for (const auto& c : cases) EXPECT_EQ(device_decision_lines(c.d), c.lines) << c.d.adapter_name;
}

}  // namespace
}  // namespace pennon_player::gpu_path_lines_test
