// Trying an API on a real window (Xvfb, lavapipe): the first picture, the
// CPU-adapter rule, and the surface and its presents.
#include "desktop/gui/graphics/early_device.hpp"
#include "desktop/gui/graphics/first_picture.hpp"
#include "desktop/gui/graphics/graphics_setup.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "render/gpu/device/device_request.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>

#include <gtest/gtest.h>
#include "desktop/gui/tests/sdl_video.hpp"

namespace pennon_gui::graphics_xtest {
namespace {

using namespace pennon_webgpu;

// Tries graphics APIs on a real window with the software Vulkan driver and checks which outcome
// comes back: a drawn picture with its device and surface, a CPU-only answer, or a failure with a
// message. The fixture makes a window and handle for each test, while SDL's video is started once
// for the run. Other tests go below that entry point, to one surface configured by two devices and
// to present modes it lacks, or hand the attempt a device made ahead on another thread. A test's
// locals are destroyed before TearDown, so surfaces go before the window they were made from.
struct Window : ::testing::Test {
    SDL_Window* window = nullptr;
    std::optional<WindowHandle> handle;
    void SetUp() override {
        pennon_testlib::use_software_driver();
        // Set before a test makes its instance, because the first test relies on the instance's
        // count of validation messages.
        setenv("PENNON_WEBGPU_VALIDATION", "1", 1);
        // SDL stays up for the whole run, as in the program.
        static const bool video = testing::sdl_video_for_run();
        ASSERT_TRUE(video) << SDL_GetError();
        window = SDL_CreateWindow("graphics test", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        handle = window_handle(window);
        // The tests dereference the handle unchecked; a failure here keeps the test body from
        // running.
        ASSERT_TRUE(handle) << SDL_GetError();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the window may still be null.
        if (window) SDL_DestroyWindow(window);
    }
};

TEST_F(Window, LavapipeDrawsItsFirstPictureWhenCpuAdaptersAreTaken) {
    // The true lets the attempt take a CPU adapter. Lavapipe is one, so with false the same call
    // ends in TryCpuOnly.
    auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200);
    // The message is fetched only if the variant holds TryFailed, since std::get on another
    // alternative would throw and hide the real outcome.
    ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome))
        << (std::holds_alternative<TryFailed>(outcome) ? std::get<TryFailed>(outcome).message : "cpu only");
    auto& drew = std::get<TryDrew>(outcome);
    EXPECT_EQ(drew.present_mode, PresentMode::Fifo);
    EXPECT_TRUE(drew.surface_format == TextureFormat::Rgba8Unorm || drew.surface_format == TextureFormat::Bgra8Unorm);
    EXPECT_EQ(drew.descriptors->info.device_type, DeviceType::Cpu);

    // The surface goes on presenting frames after the first, also at a new size.
    auto& d = *drew.descriptors;
    // Round 0 goes on with the surface as the first picture configured it, at 320 x 200. Round 1
    // configures it again for the new size, so eight frames are presented in all.
    for (std::uint32_t round = 0; round < 2; ++round) {
        if (round == 1) {
            SDL_SetWindowSize(window, 200, 120);
            SDL_PumpEvents();
            int w = 0, h = 0;
            // The size is read back instead of assumed, so the surface is configured with what SDL
            // reports for the window even if that isn't 200 x 120.
            SDL_GetWindowSize(window, &w, &h);
            ASSERT_TRUE(configure_surface(d.device, *drew.surface, drew.surface_format, PresentMode::Fifo,
                                          static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)));
        }
        for (int i = 0; i < 4; ++i) {
            // The scope spans the whole frame, from getting the texture to presenting it, and is
            // popped in the same pass of the loop so that an error is pinned to its frame.
            d.device.push_error_scope(ErrorFilter::Validation);
            auto frame = drew.surface->get_current_texture();
            // A suboptimal texture can still be drawn to and presented, so it passes as well.
            ASSERT_TRUE(frame.status == SurfaceStatus::Good || frame.status == SurfaceStatus::Suboptimal)
                << surface_status_name(frame.status);
            auto encoder = d.device.create_command_encoder();
            // The pass has no draw calls: clearing the attachment to green on load is the whole
            // picture.
            auto pass =
                encoder.begin_render_pass({"", {ColorAttachment{frame.texture, {}, LoadOp::Clear, {0, 1, 0, 1}}}});
            pass.end();
            // The clear has to be submitted before the present, or the frame would be shown
            // without it.
            d.queue.submit({encoder.finish()});
            drew.surface->present();
            auto scope = d.device.pop_error_scope();
            // There are two layers here: the outer result says whether the pop worked, the inner
            // optional holds an error if the frame raised one.
            ASSERT_TRUE(scope);
            EXPECT_FALSE(scope->has_value()) << (*scope)->message;
        }
    }
    d.device.poll(true);
    // Read after the poll, so that messages raised while the last frames finish are counted too.
    EXPECT_EQ(d.instance.validation_messages(), 0u);
}

TEST_F(Window, ACpuAdapterIsPutOffWhenTheStepDoesNotTakeOne) {
    auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, false, 320, 200);
    // This differs from a failure: an adapter was found but put off, so a caller can try again
    // with CPU adapters allowed.
    EXPECT_TRUE(std::holds_alternative<TryCpuOnly>(outcome));
}

TEST_F(Window, AnApiWithoutADriverFails) {
    // The CPU rule is relaxed here, so the failure comes from the API and not from the kind of
    // adapter.
    auto outcome = try_graphics(api_bit(Api::Dx12), *handle, PowerPreference::HighPerformance, true, 320, 200);
    ASSERT_TRUE(std::holds_alternative<TryFailed>(outcome));
    EXPECT_FALSE(std::get<TryFailed>(outcome).message.empty());
}

TEST_F(Window, AZeroSizeFirstPictureDrawsNothing) {
    // A width of 0 leaves no area to draw, yet the attempt counts as drawn: an empty window must
    // not make a working API look broken.
    auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 0, 200);
    EXPECT_TRUE(std::holds_alternative<TryDrew>(outcome));
}

TEST_F(Window, ThePresentModeOfTheEnvironmentIsTakenWhereOffered) {
    setenv("PENNON_PRESENT_MODE", "MAILBOX", 1);
    pennon::testing::LogLines logs("pennon_gui::graphics");
    auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200);
    // Unset before the first assertion, which could leave the test early and pass the mode on to
    // later tests that expect Fifo.
    unsetenv("PENNON_PRESENT_MODE");
    ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
    const auto mode = std::get<TryDrew>(outcome).present_mode;
    // Whether Mailbox is offered depends on the driver, so both answers pass, but each must be
    // logged exactly once.
    if (mode == PresentMode::Mailbox)
        EXPECT_EQ(logs.starting("Presenting with Mailbox, as PENNON_PRESENT_MODE says").size(), 1u);
    else EXPECT_EQ(logs.starting("PENNON_PRESENT_MODE: Mailbox isn't supported here").size(), 1u);
}

TEST_F(Window, ASurfaceTakenOverByANewDeviceLetsGoOfTheOldOne) {
    auto instance = pennon_render_gpu::create_gpu_instance(api_bit(Api::Vulkan), {}, &*handle);
    auto surface = Surface::create(instance, *handle);
    ASSERT_TRUE(surface) << surface.error().describe();
    // Both devices come from one instance and are requested as compatible with the same surface,
    // so either of them can configure it.
    auto first = pennon_render_gpu::request_adapter_and_device_on(api_bit(Api::Vulkan), instance, surface->compatible(),
                                                                  PowerPreference::HighPerformance, false);
    auto second = pennon_render_gpu::request_adapter_and_device_on(
        api_bit(Api::Vulkan), instance, surface->compatible(), PowerPreference::HighPerformance, false);
    ASSERT_TRUE(first && second);
    const auto format = preferred_surface_format(surface->capabilities(first->adapter));
    ASSERT_TRUE(format);
    ASSERT_TRUE(show_first_picture(first->device, first->queue, *surface, *format, PresentMode::Fifo, 320, 200));
    // Capturing starts after the first device has configured the surface, so the lines counted
    // below come from the later calls.
    pennon::testing::LogLines logs("pennon_webgpu::surface");
    // A native window can't have two live swapchains, so the first device's has to go before the
    // second device can make its own.
    ASSERT_TRUE(show_first_picture(second->device, second->queue, *surface, *format, PresentMode::Fifo, 320, 200));
    const auto lines =
        logs.starting("Surface configured with a new device: the previous one's work and swapchain let go of in ");
    ASSERT_EQ(lines.size(), 1u);
    // The time taken varies, so the text on either side of the number is what gets compared.
    EXPECT_NE(lines[0].find(" ms (its wait: done)"), std::string::npos) << lines[0];
    // The same device again says nothing.
    ASSERT_TRUE(show_first_picture(second->device, second->queue, *surface, *format, PresentMode::Fifo, 320, 200));
    // The count is still 1, the line from the change of device: configuring again with the device
    // already in use adds none.
    EXPECT_EQ(logs.starting("Surface configured with a new device").size(), 1u);
    second->device.poll(true);
}

TEST_F(Window, ASurfaceRefusesAModeItLacks) {
    auto instance = pennon_render_gpu::create_gpu_instance(api_bit(Api::Vulkan), {}, &*handle);
    auto surface = Surface::create(instance, *handle);
    ASSERT_TRUE(surface);
    auto made = pennon_render_gpu::request_adapter_and_device_on(api_bit(Api::Vulkan), instance, surface->compatible(),
                                                                 PowerPreference::HighPerformance, false);
    ASSERT_TRUE(made);
    const auto caps = surface->capabilities(made->adapter);
    // Fifo is left out because Vulkan requires it of a surface, so it can't show a refusal.
    for (auto mode : {PresentMode::Immediate, PresentMode::Mailbox, PresentMode::FifoRelaxed}) {
        // The expectation is worked out from the surface's own list, so the test holds whichever
        // modes the driver has: a listed mode must configure and an unlisted one must give an
        // error.
        const bool offered =
            std::find(caps.present_modes.begin(), caps.present_modes.end(), mode) != caps.present_modes.end();
        auto configured = configure_surface(made->device, *surface, *preferred_surface_format(caps), mode, 320, 200);
        EXPECT_EQ(configured.has_value(), offered) << present_mode_name(mode);
    }
    // Without a surface extension on the instance there is no surface at all.
    auto plain = pennon_render_gpu::create_gpu_instance(api_bit(Api::Vulkan), {}, nullptr);
    EXPECT_FALSE(Surface::create(plain, *handle));
}

// A device made ahead on its thread, with the adapter it made recorded.
struct Ahead {
    // Sharing ownership keeps the adapter alive, so another one can't turn up at the same address
    // and make a pointer comparison match by chance.
    std::shared_ptr<AdapterImpl> adapter;
    // The callback keeps a pointer to this object, so the object must outlive the making of the
    // device. The tests declare it before the early device, which is therefore destroyed first.
    std::unique_ptr<EarlyDevice> start(ApiSet apis, PowerPreference power) {
        return EarlyDevice::start_with(apis, power, [this](ApiSet a, PowerPreference p) {
            auto made = EarlyDevice::make(a, p);
            // A failed request leaves the pointer null, which the taking test checks before
            // comparing.
            if (made.device) adapter = made.device->adapter.impl();
            return made;
        });
    }
};

TEST_F(Window, TheStepTakesTheDeviceMadeAheadAndLogsItsLinesOnce) {
    Ahead ahead;
    auto early = ahead.start(api_bit(Api::Vulkan), PowerPreference::HighPerformance);
    pennon::testing::LogLines logs("pennon_render_gpu");
    auto outcome =
        try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200, early.get());
    ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome)) << std::get<TryFailed>(outcome).message;
    EXPECT_TRUE(early->taken());
    ASSERT_NE(ahead.adapter, nullptr);
    const auto& drew = std::get<TryDrew>(outcome);
    // The same adapter object proves the step used the device made ahead and didn't quietly
    // request one of its own.
    EXPECT_EQ(drew.descriptors->adapter.impl(), ahead.adapter);
    // The device request's lines, logged by the step (on this thread), once.
    EXPECT_EQ(logs.starting("Framebuffer fetch: ").size(), 1u);
    EXPECT_EQ(logs.starting("GPU memory: ").size(), 1u);
    drew.descriptors->device.poll(true);
}

TEST_F(Window, ADeviceMadeAheadForAnotherStepIsLeftAlone) {
    Ahead ahead;
    // Low power here against high performance in the step: the APIs match, but the different
    // preference alone must keep the device from being used.
    auto early = ahead.start(api_bit(Api::Vulkan), PowerPreference::LowPower);
    auto outcome =
        try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200, early.get());
    ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
    EXPECT_FALSE(early->taken());
    EXPECT_NE(std::get<TryDrew>(outcome).descriptors->adapter.impl(), ahead.adapter);
    std::get<TryDrew>(outcome).descriptors->device.poll(true);
    // Let go of untaken, its thread waited for.
    early.reset();
}

TEST_F(Window, AFailedDeviceAheadIsAskedForAgainWithTheWindowsSurface) {
    // The maker returns a working instance with a NoAdapter error in place of the device. The step
    // must then make its own request and still draw.
    auto early =
        EarlyDevice::start_with(api_bit(Api::Vulkan), PowerPreference::HighPerformance, [](ApiSet a, PowerPreference) {
            EarlyDevice::Made made;
            made.instance = pennon_render_gpu::create_gpu_instance(a, {}, true);
            made.device = std::unexpected(pennon_render_gpu::NoAdapter{a});
            return made;
        });
    auto outcome =
        try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200, early.get());
    ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome)) << std::get<TryFailed>(outcome).message;
    // Taken means that the step has consumed the result, even though that result held an error.
    EXPECT_TRUE(early->taken());
    std::get<TryDrew>(outcome).descriptors->device.poll(true);
}

TEST_F(Window, AStepThatCantDrawFailsAsItWouldWithoutADeviceMadeAhead) {
    // No driver of this API here: the same error either way.
    const ApiSet gl = api_bit(Api::Gl);
    // The attempt without an early device gives the reference message that the second attempt must
    // match.
    auto alone = try_graphics(gl, *handle, PowerPreference::HighPerformance, true, 320, 200);
    ASSERT_TRUE(std::holds_alternative<TryFailed>(alone));
    auto early = EarlyDevice::start(gl, PowerPreference::HighPerformance);
    auto ahead = try_graphics(gl, *handle, PowerPreference::HighPerformance, true, 320, 200, early.get());
    ASSERT_TRUE(std::holds_alternative<TryFailed>(ahead));
    EXPECT_EQ(std::get<TryFailed>(ahead).message, std::get<TryFailed>(alone).message);
    EXPECT_FALSE(std::get<TryFailed>(ahead).message.empty());
}

TEST_F(Window, SetUpBegunBeforeTheWindowDrawsWithItsDeviceInsideItsTrial) {
    testlib::TempFolder temp{"setup-ahead"};
    SetupInputs inputs;
    inputs.cache_folder = temp.path;
    inputs.version = "8.1.0 (abc123)";
    Ahead ahead;
    GraphicsStart start{begin_graphics(inputs), nullptr};
    // The trial runs while the device is made.
    ASSERT_TRUE(start.begun.first_trial);
    // The path is copied now because the start, with its trial, is moved into set-up below.
    const auto trial_file = start.begun.first_trial->path();
    EXPECT_TRUE(std::filesystem::exists(trial_file));
    // Asks with the power preference the begun set-up chose, since a device made for another
    // preference is left alone.
    start.device = ahead.start(api_bit(Api::Vulkan), start.begun.power);
    auto setup = set_up_graphics(std::move(start), *handle, 320, 200);
    ASSERT_TRUE(setup) << setup.error().message();
    EXPECT_EQ(setup->descriptors->adapter.impl(), ahead.adapter);
    ASSERT_TRUE(setup->trial);
    // The same path and a count of one show that set-up carried on the trial already begun instead
    // of opening a second.
    EXPECT_EQ(setup->trial->path(), trial_file);
    EXPECT_EQ(running_trials_count(), 1u);
    setup->descriptors->device.poll(true);
    // Letting go of the trial ends it, so the running count drops from 1 to 0.
    setup->trial.reset();
    EXPECT_EQ(running_trials_count(), 0u);
}

}  // namespace
}  // namespace pennon_gui::graphics_xtest
