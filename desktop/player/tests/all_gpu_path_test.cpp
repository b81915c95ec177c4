// The all-GPU path's construction on lavapipe: the switches it reads, the
// texture budget from the machine's RAM and the GPU's own memory, the size
// refusal, and a frame drawn straight into its view.
#include "desktop/player/all_gpu_path.hpp"

#include <gtest/gtest.h>

#include <map>

#include "desktop/player/tests/lavapipe_device.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_player::all_gpu_path_test {
namespace {

using namespace pennon_player::testing;
using ViewBackend = gpu::GpuRenderBackend<gpu::ViewTarget>;
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// The lookup owns the map, so it can outlive the caller's argument. A missing name gives nullopt
// while an empty value gives an empty string, and the redraw cap test uses both.
gpu::EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        // A std::map with the default ordering can't be searched by string_view, hence the copy.
        const auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// The device is opened again for each test, so a test may change its memory report without
// touching the others.
struct AllGpuPath : ::testing::Test {
    std::shared_ptr<gpu::Descriptors> device;
    void SetUp() override {
        device = open_lavapipe();
        ASSERT_TRUE(device);
    }
    // Gives null after noting a failure, so callers assert on the result before using it. The
    // checks inside are EXPECT because gtest's ASSERT macros only work in functions that return
    // void.
    std::unique_ptr<pennon_render::RenderBackend> made(std::map<std::string, std::string> env, std::uint32_t w = 64,
                                                       std::uint32_t h = 48) {
        RendererSetup setup;
        setup.width = w;
        setup.height = h;
        auto out = make_all_gpu_renderer(setup, device, gpu::ViewTarget(std::make_shared<PlainView>(w, h)),
                                         env_of(std::move(env)));
        EXPECT_TRUE(out.has_value()) << (out ? "" : out.error().message());
        if (!out) return nullptr;
        EXPECT_EQ(out->cpu, nullptr);
        EXPECT_FALSE(out->debug_info.empty());
        return std::move(out->backend);
    }
    // A reference cast throws std::bad_cast when the renderer has another type, so the test fails
    // there instead of reading a wrong object.
    static ViewBackend& as_gpu(pennon_render::RenderBackend& b) { return dynamic_cast<ViewBackend&>(b); }
};

TEST_F(AllGpuPath, TheRedrawRectangleCapIsATrimmedDecimalWithAPlusOrEight) {
    // Spaces and one plus are accepted, so " +12 " gives 12. A minus, a trailing letter, a bare
    // plus and a number past 64 bits all fall back to 8, as do empty and unset.
    const std::pair<std::optional<std::string>, std::uint64_t> cases[] = {
        {" +12 ", 12},     {"3", 3}, {"-3", 8}, {"", 8}, {"12a", 8}, {"+", 8}, {"99999999999999999999999", 8},
        {std::nullopt, 8},
    };
    for (const auto& [text, rects] : cases) {
        std::map<std::string, std::string> env;
        if (text) env["PENNON_REDRAW_MAX_RECTS"] = *text;
        auto b = made(env);
        ASSERT_TRUE(b);
        EXPECT_EQ(as_gpu(*b).redraw_max_rects(), rects) << text.value_or("(unset)");
    }
}

TEST_F(AllGpuPath, TheRedrawSwitchesArePassedOnAsRead) {
    auto defaults = made({});
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(as_gpu(*defaults).price_partial());
    EXPECT_FALSE(as_gpu(*defaults).verify_redraw());
    EXPECT_TRUE(as_gpu(*defaults).partial_redraw());
    // The spaces round "on" show that this switch is trimmed too.
    auto turned = made({{"PENNON_REDRAW_COST", "off"}, {"PENNON_VERIFY_REDRAW", " on "}});
    ASSERT_TRUE(turned);
    EXPECT_FALSE(as_gpu(*turned).price_partial());
    EXPECT_TRUE(as_gpu(*turned).verify_redraw());
}

TEST_F(AllGpuPath, TheLaunchOptionTurnsPartialRedrawOff) {
    RendererSetup setup;
    setup.width = 32;
    setup.height = 32;
    setup.partial_redraw = false;
    // The environment is empty, so the false can only have come from the setup. made() has no way
    // to pass that field.
    auto out = make_all_gpu_renderer(setup, device, gpu::ViewTarget(std::make_shared<PlainView>(32, 32)), env_of({}));
    ASSERT_TRUE(out);
    EXPECT_FALSE(as_gpu(*out->backend).partial_redraw());
}

TEST_F(AllGpuPath, TheTextureBudgetIsAnEighthOfTheRamBetween256MiBAnd2GiB) {
    // An eighth of 1 GiB is 128 MiB, raised to 256 MiB. 4 and 8 GiB give 512 MiB and 1 GiB as they
    // are, and 32 GiB would give 4 GiB but is cut to 2 GiB.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {1 * GiB, 256 * MiB}, {4 * GiB, 512 * MiB}, {8 * GiB, 1 * GiB}, {32 * GiB, 2 * GiB}};
    for (const auto& [ram, budget] : cases) {
        auto b = made({});
        ASSERT_TRUE(b);
        tell_gpu_renderer_memory(*b, ram);
        EXPECT_EQ(as_gpu(*b).texture_budget(), budget) << (ram >> 30) << " GiB";
    }
}

TEST_F(AllGpuPath, AGpuWithItsOwnMemoryGetsAQuarterOfItUnlessTheShareIsOff) {
    // A discrete GPU's driver says it has 16 GiB of its own.
    device->memory_report = [] { return std::optional(gpu::MemoryReport{16 * GiB, 0, 16 * GiB, false}); };
    {
        auto b = made({});
        ASSERT_TRUE(b);
        // Starts listening after the renderer is made, so the line counted comes from the call
        // that tells it the RAM.
        pennon::testing::LogLines lines("pennon_render_gpu::backend");
        tell_gpu_renderer_memory(*b, 8 * GiB);
        // A quarter of 16 GiB is 4 GiB, which the log gives as 4096 MB. It is above the 2 GiB cap
        // of the RAM rule, so that cap doesn't hold here.
        EXPECT_EQ(as_gpu(*b).texture_budget(), 4 * GiB);
        EXPECT_EQ(lines
                      .starting("Temporary textures: up to 4096 MB, a quarter of the GPU's own memory "
                                "(PENNON_GPU_TEXTURE_SHARE=0 turns this off)")
                      .size(),
                  1u);
    }
    auto off = made({{"PENNON_GPU_TEXTURE_SHARE", "0"}});
    ASSERT_TRUE(off);
    tell_gpu_renderer_memory(*off, 8 * GiB);
    // The memory report is still in place, but with the share at 0 the RAM rule decides again: an
    // eighth of 8 GiB.
    EXPECT_EQ(as_gpu(*off).texture_budget(), 1 * GiB);
    device->memory_report = nullptr;
}

TEST_F(AllGpuPath, AViewPastTheLargestTextureIsRefusedBeforeAnythingIsMade) {
    // One past the limit is the smallest width refused, and the height of 100 leaves the width as
    // the only cause. The setup keeps its default size, so the size in the message is the view's.
    const std::uint32_t limit = device->limits.max_texture_dimension_2d;
    RendererSetup setup;
    auto out =
        make_all_gpu_renderer(setup, device, gpu::ViewTarget(std::make_shared<PlainView>(limit + 1, 100)), env_of({}));
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().message(), "Render target texture cannot be larger than " + std::to_string(limit) +
                                         "px on either dimension (requested " + std::to_string(limit + 1) + " x 100)");
}

}  // namespace
}  // namespace pennon_player::all_gpu_path_test
