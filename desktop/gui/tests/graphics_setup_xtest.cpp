// Graphics set-up on a real window (Xvfb, lavapipe): the lines a drawn set-up
// logs, its run record and its running trial.
#include "desktop/gui/graphics/graphics_setup.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/reports/session.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>

#include <gtest/gtest.h>
#include "desktop/gui/tests/sdl_video.hpp"

namespace pennon_gui::graphics_setup_xtest {
namespace {

using namespace pennon_webgpu;

// Runs graphics set-up on a real SDL window with the software Vulkan driver and checks what it
// leaves behind: the returned set-up, its log lines, the session's report and the trial file on
// disk. A session record is put in the shared slot before set-up runs, because set-up fills in
// that record's report. The slot outlives the test and is guarded by its own mutex, so each access
// here takes the lock, and the slot is emptied at the end.
TEST(GraphicsSetupOnAWindow, UsingVulkanOnLlvmpipe) {
    pennon_testlib::use_software_driver();
    testlib::TempFolder temp{"setup-x"};
    // The session file checked near the end is looked for below this folder, so the variable has
    // to be set before set-up runs.
    setenv("XDG_DATA_HOME", (temp.path / "data").c_str(), 1);
    std::filesystem::create_directories(temp.path / "data" / "pennon" / "reports" / "sessions");
    static const bool video = testing::sdl_video_for_run();
    ASSERT_TRUE(video) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("set-up test", 0, 0, 256, 160, 0);
    ASSERT_NE(window, nullptr);
    auto handle = window_handle(window);
    ASSERT_TRUE(handle);
    {
        auto& slot = pennon_reports::session::current();
        std::lock_guard lock(slot.mutex);
        pennon_reports::session::Record record;
        record.report.display = pennon_reports::Display{};
        // Starts as true so that the empty value expected later proves set-up wrote the field.
        record.report.display->hdr = true;
        // The 7 comes back as the file name 7.json. The lock ends with this block, so set-up runs
        // without the test holding the mutex.
        slot.current = pennon_reports::session::Current{record, std::chrono::steady_clock::now(), 7, -1};
    }
    SetupInputs inputs;
    inputs.cache_folder = temp.path / "cache";
    inputs.version = "8.1.0 (abc123)";
    pennon::testing::LogLines logs("pennon_gui::graphics");
    {
        // Set-up picks the APIs, the power preference and the CPU rule; the callback adds the
        // window and its 256 x 160 size.
        auto setup = set_up_graphics_with(inputs, [&](ApiSet apis, PowerPreference power, bool allow_cpu) {
            return try_graphics(apis, *handle, power, allow_cpu, 256, 160);
        });
        ASSERT_TRUE(setup) << setup.error().message();
        EXPECT_EQ(setup->api_name, "vulkan");
        EXPECT_FALSE(setup->in_place_of_held);
        ASSERT_TRUE(setup->trial);
        EXPECT_TRUE(std::filesystem::exists(setup->trial->path()));  // running until frames have been drawn
        const auto using_lines = logs.starting("Using graphics API vulkan on llvmpipe");
        ASSERT_EQ(using_lines.size(), 1u);
        EXPECT_NE(using_lines[0].find("(type: Cpu, driver: llvmpipe Mesa"), std::string::npos) << using_lines[0];
        EXPECT_NE(using_lines[0].find("), present mode Fifo, surface format "), std::string::npos) << using_lines[0];
        EXPECT_EQ(logs.starting("Display HDR: unknown; the picture is presented as SDR sRGB: yes").size(), 1u);

        auto& slot = pennon_reports::session::current();
        std::lock_guard lock(slot.mutex);
        const auto& report = slot.current->record.report;
        ASSERT_EQ(report.gpus.size(), 1u);
        // A prefix test: rfind from position 0 gives 0 when the name begins with llvmpipe,
        // whatever follows it.
        EXPECT_EQ(report.gpus[0].name.rfind("llvmpipe", 0), 0u);
        EXPECT_EQ(report.gpus[0].vendor, "0x10005");
        EXPECT_EQ(report.gpus[0].api, "vulkan");
        EXPECT_EQ(report.display->hdr, std::nullopt);
        ASSERT_TRUE(report.graphics);
        EXPECT_EQ(report.graphics->api_tried, std::vector<std::string>{"vulkan"});
        EXPECT_EQ(report.graphics->api_used, "vulkan");
        EXPECT_EQ(report.graphics->renderer, "hybrid");
        EXPECT_TRUE(std::filesystem::exists(temp.path / "data" / "pennon" / "reports" / "sessions" / "7.json"));
        setup->descriptors->device.poll(true);
    }
    {
        auto& slot = pennon_reports::session::current();
        std::lock_guard lock(slot.mutex);
        // A record left in the slot would still be current for a later test in the same process.
        slot.current.reset();
    }
    SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace pennon_gui::graphics_setup_xtest
