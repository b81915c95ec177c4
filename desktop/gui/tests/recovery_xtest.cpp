// GPU-loss recovery on a real window (Xvfb, lavapipe): a loss through the
// layer's device-lost hook, the menus skipped, the recovery lines, a new
// device drawing frames again; four losses within a minute end the run with
// exit 70, and PENNON_GPU_REPLACE_LIMIT=0 keeps going.
#include <gtest/gtest.h>

#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/report_hooks.hpp"
#include "render/gpu/device/described_as.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>

#include "desktop/gui/tests/sdl_video.hpp"

#include <algorithm>
#include <cstdlib>

namespace pennon_gui::recovery_xtest {
namespace {

using namespace pennon_webgpu;

struct RecoveryWindow : ::testing::Test {
    SDL_Window* window = nullptr;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::unique_ptr<GuiController> controller;

    void SetUp() override {
        pennon_testlib::use_software_driver();
        ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
        window = SDL_CreateWindow("recovery test", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        auto handle = window_handle(window);
        ASSERT_TRUE(handle);
        auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        controller =
            std::make_unique<GuiController>(window, pennon_desktop::EventLoopProxy(queue), nullptr,
                                            GuiController::Graphics{std::get<TryDrew>(std::move(outcome)), {}});
    }
    void TearDown() override {
        ::unsetenv("PENNON_GPU_REPLACE_LIMIT");
        if (controller) controller->descriptors()->device.poll(true);
        controller.reset();
        if (window) SDL_DestroyWindow(window);
    }

    void lose() {
        controller->descriptors()->device.lose_for_test("Device is lost");
        ASSERT_TRUE(controller->device_lost());
    }
};

std::size_t recovery_count(const std::vector<std::string>& lines, std::string_view part) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
}

TEST_F(RecoveryWindow, ALostDeviceIsReplacedAndFramesComeAgain) {
    pennon::testing::LogLines log(
        std::vector<std::string>{"pennon_gui::recovery", "pennon_gui::device", "pennon_gui::composition"});
    ASSERT_TRUE(controller->render(nullptr, nullptr, false));
    const auto old = controller->descriptors();
    lose();
    // The menus wait for a working device, the line said once.
    EXPECT_FALSE(controller->render(nullptr, nullptr, false));
    EXPECT_FALSE(controller->render(nullptr, nullptr, false));
    EXPECT_LE(recovery_count(log.lines(), "GUI: skipped drawing the menus while the GPU device is lost"), 1u);

    const auto losses = pennon_desktop::reports::LOSSES.load(), hangs = pennon_desktop::reports::HANGS.load();
    ASSERT_TRUE(controller->replace_lost_device({}));
    EXPECT_NE(controller->descriptors(), old);
    // The driver's lost device counts as a hang or reset.
    EXPECT_EQ(pennon_desktop::reports::LOSSES.load(), losses + 1);
    EXPECT_EQ(pennon_desktop::reports::HANGS.load(), hangs + 1);
    EXPECT_FALSE(controller->device_lost());
    EXPECT_EQ(controller->replacements.replaced_count, 1u);
    EXPECT_FALSE(controller->replacements.pending);
    EXPECT_TRUE(controller->notice().notice_raised_now);
    EXPECT_EQ(controller->frames_rendered(), 0u);
    EXPECT_EQ(controller->texture_shares(), (std::array<float, 4>{1, 1, 1, 1}));

    const auto lines = log.lines();
    EXPECT_EQ(recovery_count(lines, "Let go of the lost GPU's memory before replacing it (Some("), 1u);
    EXPECT_EQ(recovery_count(lines, "GPU recovery: a new vulkan device on the same GPU"), 1u);
    EXPECT_EQ(recovery_count(lines, "Replaced the lost GPU with llvmpipe"), 1u);
    EXPECT_EQ(recovery_count(lines, ", software: frames drawn on the CPU)"), 1u);
    EXPECT_EQ(recovery_count(lines, "Notice: Adjusting renderer (GPU replaced: "), 1u);
    EXPECT_EQ(recovery_count(
                  lines, "GPU: old device released on this thread after the replacement was made (1 references left)"),
              1u)
        << "the test still holds the old device set";

    // The new device draws.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(controller->render(nullptr, nullptr, false));
    EXPECT_EQ(controller->frames_rendered(), 3u);
}

// A lost GPU isn't replaced by a software adapter on the first rungs: the
// window's device passes for an integrated GPU, lavapipe answers and is refused.
TEST_F(RecoveryWindow, ASoftwareAdapterIsRefusedInPlaceOfALostGpu) {
    auto handle = window_handle(window);
    ASSERT_TRUE(handle);
    const auto& d = *controller->descriptors();
    pennon_render_gpu::Descriptors::Options options;
    options.described_as = pennon_render_gpu::as_integrated(d.device.adapter_info());
    TryDrew drew;
    drew.descriptors = pennon_render_gpu::Descriptors::create(d.instance, d.adapter, d.device, d.queue, options);
    drew.surface = std::make_shared<Surface>(std::move(*Surface::create(d.instance, *handle)));
    drew.surface_format = TextureFormat::Bgra8Unorm;
    controller.reset();
    controller = std::make_unique<GuiController>(window, pennon_desktop::EventLoopProxy(queue), nullptr,
                                                 GuiController::Graphics{std::move(drew), {}});
    controller->reconfigure_surface();
    ASSERT_FALSE(controller->surface_unconfigured());

    pennon::testing::LogLines log(std::vector<std::string>{"pennon_gui::recovery"});
    const auto old = controller->descriptors();
    lose();
    EXPECT_FALSE(controller->replace_lost_device({}));
    // Within a second of the attempt: nothing is tried.
    EXPECT_FALSE(controller->replace_lost_device({}));
    EXPECT_EQ(controller->descriptors(), old);
    const auto& r = controller->replacements;
    EXPECT_TRUE(r.pending);
    EXPECT_EQ(r.step, 1u);
    EXPECT_TRUE(r.failing_since);
    EXPECT_EQ(r.replaced_count, 0u);
    ASSERT_TRUE(r.lost_gpu);
    EXPECT_EQ(r.lost_gpu->name, old->info.name);

    const auto lines = log.lines();
    EXPECT_EQ(recovery_count(lines, "GPU recovery: a new vulkan device on the same GPU"), 1u);
    EXPECT_EQ(recovery_count(lines, "Couldn't replace the lost GPU yet: llvmpipe"), 1u);
    EXPECT_EQ(recovery_count(lines, "is a software adapter, not the GPU"), 1u);
    EXPECT_EQ(recovery_count(lines, "Notice: Adjusting renderer skipped (no working GPU device to draw it)"), 1u);
    EXPECT_EQ(recovery_count(lines, "Let go of the lost GPU's memory"), 1u);
}

// On the software adapter after a loss, the GPU is tried again once the
// retry is due: lavapipe is no GPU, so the software adapter stays and the
// next try is a minute later; nothing is tried before then, nor without an
// API to try it with.
TEST_F(RecoveryWindow, OnTheSoftwareAdapterTheGpuIsTriedAgainAMinuteLater) {
    pennon::testing::LogLines log(std::vector<std::string>{"pennon_gui::controller"});
    auto& r = controller->replacements;
    const auto old = controller->descriptors();
    r.retry_origin = Api::Vulkan;
    r.retry_at = pennon_platform::now();
    const auto before = pennon_platform::now();
    EXPECT_FALSE(controller->retry_gpu_if_due({}));
    ASSERT_TRUE(r.retry_at);
    EXPECT_GE(*r.retry_at, before + std::chrono::seconds(60));
    EXPECT_EQ(controller->descriptors(), old);
    // Not due again yet.
    EXPECT_FALSE(controller->retry_gpu_if_due({}));
    auto lines = log.lines();
    ASSERT_EQ(recovery_count(lines, "GPU recovery: the GPU still can't be started with vulkan ("), 1u);
    EXPECT_EQ(recovery_count(lines, "): the software adapter stays, tried again in 60 s"), 1u);
    EXPECT_EQ(recovery_count(lines, "GPU recovery: the GPU is back"), 0u);

    // Without the API that was lost there is nothing to try: no retry is left.
    r.retry_origin.reset();
    r.retry_at = pennon_platform::now();
    EXPECT_FALSE(controller->retry_gpu_if_due({}));
    EXPECT_FALSE(r.retry_at);
    EXPECT_EQ(recovery_count(log.lines(), "GPU recovery: the GPU still can't be started"), 1u);
    // The window still draws on its device.
    EXPECT_TRUE(controller->render(nullptr, nullptr, false));
}

TEST_F(RecoveryWindow, FourLossesWithinAMinuteEndTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("PENNON_CRASH_DIALOG", "0", 1);
            for (int i = 0; i < 4; ++i) {
                lose();
                if (!controller->replace_lost_device({})) std::_Exit(1);
                if (!controller->render(nullptr, nullptr, false)) std::_Exit(2);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(70), "The graphics card \\(GPU\\) stopped working and kept stopping");
}

TEST_F(RecoveryWindow, LimitZeroKeepsGoing) {
    ::setenv("PENNON_GPU_REPLACE_LIMIT", "0", 1);
    for (int i = 0; i < 6; ++i) {
        lose();
        ASSERT_TRUE(controller->replace_lost_device({})) << "loss " << i;
        ASSERT_TRUE(controller->render(nullptr, nullptr, false)) << "loss " << i;
    }
    EXPECT_EQ(controller->replacements.replaced_count, 6u);
    EXPECT_EQ(controller->replacements.loss_times.size(), 6u);
}

}  // namespace
}  // namespace pennon_gui::recovery_xtest
