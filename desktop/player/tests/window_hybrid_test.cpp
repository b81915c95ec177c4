// The hybrid renderer built for a window on lavapipe described as other
// adapters: the notes of the cache folder consulted as it gets the device set
// (the old note deleted, PowerVR BXM's self-check step by step across runs,
// a hang of this process under another back end), the route switch keeping
// both away, and the size refusal.
#include "desktop/player/window_hybrid.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "desktop/player/tests/lavapipe_device.hpp"
#include "platform/memory.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/hang_record.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_player::window_hybrid_test {
namespace {

using namespace pennon_player::testing;
namespace hy = pennon_render_software::hybrid;
namespace fs = std::filesystem;

// The self-check test spells out this name and driver text in the log prefix it expects, so a
// change here has to be made there too.
const Described kBxm{"PowerVR B-Series BXM-8-256", 0x1010, wgpu::Api::Gl, "OpenGL ES 3.2 build 24.2", 0x36104};
// Compared whole with the reason the renderer gives for keeping frames on the CPU, so the wording
// must match to the letter.
constexpr std::string_view kBlank =
    "frames drawn on the GPU came out blank at every step of the self-check (blind fix KX-84)";
constexpr std::string_view kHung = "the GPU hung or was reset while drawing frames";

struct WindowHybrid : ::testing::Test {
    fs::path cache;
    void SetUp() override {
        char tmpl[] = "/tmp/pennon-window-hybrid-XXXXXX";
        // mkdtemp fills in the X characters of the array and creates the folder, which is why the
        // template is a writable array and not a literal.
        cache = ::mkdtemp(tmpl);
        // The notes are read and written in this subfolder of the cache.
        fs::create_directories(cache / "graphics");
    }
    void TearDown() override { fs::remove_all(cache); }
    fs::path note(std::string_view name) const { return cache / "graphics" / name; }

    // The renderer on a fresh device set described as `as`.
    std::unique_ptr<hy::HybridRenderBackend> build(const Described& as,
                                                   std::shared_ptr<gpu::Descriptors>* kept = nullptr) {
        auto device = open_lavapipe(as);
        // An EXPECT with an explicit return, because ASSERT can't be used in a function that
        // returns a value. Callers check the result for null.
        EXPECT_TRUE(device);
        if (!device) return nullptr;
        if (kept) *kept = device;
        RendererSetup setup;
        setup.width = 32;
        setup.height = 32;
        setup.cache_folder = cache.string();
        auto made = make_window_hybrid(setup, device, nullptr, 32, 32);
        EXPECT_TRUE(made.has_value());
        if (!made) return nullptr;
        EXPECT_NE(made->cpu, nullptr);
        // Ownership leaves the generic pointer here and is taken up by the typed one returned
        // below.
        auto* h = dynamic_cast<hy::HybridRenderBackend*>(made->backend.release());
        EXPECT_NE(h, nullptr);
        return std::unique_ptr<hy::HybridRenderBackend>(h);
    }
    // A "gpu-step" note at that step under that key.
    void put_step(std::string key, std::uint32_t step) {
        hy::GpuNote n;
        n.gpu = std::move(key);
        n.step = step;
        ASSERT_TRUE(n.write(note("gpu-step")).has_value());
    }
};

TEST_F(WindowHybrid, TheOldSlowerNoteIsDeletedAndSaidOnce) {
    std::ofstream(note("gpu-slower")) << "gpu=x\n";
    // Collecting has to start before the build, since the line is written while the renderer is
    // being made.
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    auto h = build({"Mali-G78", 0x13B5, wgpu::Api::Gl, "v1.r32p1"});
    ASSERT_TRUE(h);
    EXPECT_FALSE(fs::exists(note("gpu-slower")));
    EXPECT_EQ(lines.starting("Router: deleted the note that the GPU was found slower here").size(), 1u);
    // No trial context on this host: the GPU trial's note is never made.
    EXPECT_FALSE(fs::exists(note("gpu-trial")));
    ASSERT_TRUE(h->device_notes().has_value());
    EXPECT_EQ(h->device_notes()->trial_guard, nullptr);
}

TEST_F(WindowHybrid, PowerVrBxmOnGlRunsItsSelfCheckStepByStepAcrossRuns) {
    const auto ram = pennon_platform::physical_memory();
    ASSERT_TRUE(ram);
    std::shared_ptr<gpu::Descriptors> device;
    // With no note in the folder yet, this first build supplies the key that this GPU, memory size
    // and application version produce. The cases below write their notes under it.
    auto first = build(kBxm, &device);
    ASSERT_TRUE(first);
    const std::string key = first->device_notes()->step_key;
    EXPECT_EQ(key, hy::GpuNote::key(device->info, *ram) + " | app " + std::string(PENNON_APP_VERSION));

    struct Case {
        std::string key;
        std::uint32_t step;
        std::string said;  // the step's text in the log line
        bool on_cpu;
    };
    // The stored number is the step this run takes: 2 runs step 2, and 3, the last, gives up on
    // the GPU. A number out of range, such as 7 or 0, or a note under another key starts again at
    // 1.
    const Case cases[] = {
        {key, 2, "2 of 3: 4x, fetch off, masks writing color", false},
        {key, 3, "3 of 3: frames on the CPU", true},
        {key, 7, "1 of 3: 4x, fetch with no discard, masks writing color", false},
        {key + "-other", 2, "1 of 3: 4x, fetch with no discard, masks writing color", false},
        {key, 0, "1 of 3: 4x, fetch with no discard, masks writing color", false},
    };
    for (const auto& c : cases) {
        // Rewrites the note for every case, so no case depends on what the previous build left in
        // it.
        put_step(c.key, c.step);
        pennon::testing::LogLines lines("pennon_render_software::hybrid");
        auto h = build(kBxm);
        ASSERT_TRUE(h);
        EXPECT_EQ(
            lines.starting("Self-check (KX-84) on PowerVR B-Series BXM-8-256, OpenGL ES 3.2 build 24.2: step " + c.said)
                .size(),
            1u)
            << c.step;
        if (c.on_cpu) {
            EXPECT_EQ(h->inspect().raster_off, std::optional<std::string>(kBlank));
        } else {
            // Only the blank-frame reason is ruled out. The renderer may still hold frames back
            // for another reason.
            EXPECT_NE(h->inspect().raster_off, std::optional<std::string>(kBlank));
        }
    }
}

TEST_F(WindowHybrid, AHangOfThisProcessOnTheSameGpuUnderAnotherBackendKeepsFramesOnTheCpu) {
    const Described on_gl{"Mali-G78", 0x13B5, wgpu::Api::Gl, "v1.r32p1", 0x9091};
    Described on_vulkan = on_gl;
    // The same GPU and driver, differing only in the back end, so a match has to ignore that
    // field.
    on_vulkan.backend = wgpu::Api::Vulkan;
    pennon_webgpu::AdapterInfo hung_info;
    hung_info.name = on_vulkan.name;
    hung_info.vendor = on_vulkan.vendor;
    hung_info.device = on_vulkan.device;
    hung_info.backend = on_vulkan.backend;
    hung_info.driver_info = on_vulkan.driver_info;
    // Marks the hang in this process's state, with no hang having to happen. The call at the end
    // of the test takes the mark back so that later tests don't see it.
    hy::set_hung_this_run(note("gpu-hung"), hung_info, true);

    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    auto h = build(on_gl);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->inspect().raster_off, std::optional<std::string>(kHung));
    EXPECT_TRUE(h->device_notes()->hung_here);
    EXPECT_EQ(lines.starting("Router: the GPU hung or was reset earlier in this session (Mali-G78, v1.r32p1)").size(),
              1u);

    // Another GPU of the same vendor is not that one.
    Described other = on_gl;
    other.device = 0x1234;
    auto h2 = build(other);
    ASSERT_TRUE(h2);
    EXPECT_FALSE(h2->device_notes()->hung_here);
    hy::set_hung_this_run(note("gpu-hung"), hung_info, false);
}

TEST_F(WindowHybrid, TheCpuRouteSkipsTheSelfCheckAndTheHangCheck) {
    ::setenv("PENNON_ROUTE", "CPU", 1);
    put_step("whatever", 3);
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    // The variable is needed only while the renderer is built. It is removed before the
    // assertions, so a failing one can't leave the CPU route set for later tests.
    auto h = build(kBxm);
    ::unsetenv("PENNON_ROUTE");
    ASSERT_TRUE(h);
    EXPECT_TRUE(lines.starting("Self-check (KX-84)").empty());
    // The variable was set in capitals, so its case is ignored, and the reason reports it in small
    // letters.
    EXPECT_EQ(h->inspect().raster_off, std::optional<std::string>("PENNON_ROUTE=cpu"));
    EXPECT_EQ(h->inspect().route, hy::Route::Cpu);
}

TEST_F(WindowHybrid, ASoftwareAdapterKeepsFramesOnTheCpuAndSaysWhy) {
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    // Opened without a description, so the renderer sees the software adapter as it really is.
    auto device = open_lavapipe();
    ASSERT_TRUE(device);
    RendererSetup setup;
    setup.width = 16;
    setup.height = 16;
    auto made = make_window_hybrid(setup, device, nullptr, 16, 16);
    ASSERT_TRUE(made);
    // A cast to a reference throws on a wrong type, and the made renderer keeps ownership.
    auto& h = dynamic_cast<hy::HybridRenderBackend&>(*made->backend);
    // The expected log line below dereferences this reason, so it has to be present first.
    ASSERT_TRUE(h.inspect().raster_off.has_value());
    // The adapter's name, then its back end's.
    EXPECT_EQ(lines.starting("Frames stay on the CPU on " + device->info.name + " (Vulkan): " + *h.inspect().raster_off)
                  .size(),
              1u);
}

TEST(CpuSideMemory, TheShapeStripsBudgetFollowsTheRam) {
    // The budget does not grow in proportion to memory: 4, 6 and 8 GiB give 24, 32 and 64 MB.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {std::uint64_t{8} << 30, "Shape strips kept across frames: up to 64 MB"},
        {std::uint64_t{6} << 30, "Shape strips kept across frames: up to 32 MB"},
        {std::uint64_t{4} << 30, "Shape strips kept across frames: up to 24 MB"},
    };
    for (const auto& [ram, line] : cases) {
        pennon::testing::LogLines lines("pennon_render_software::strip_cache");
        tell_cpu_side_memory(ram);
        EXPECT_EQ(lines.lines(), std::vector<std::string>{line});
    }
    pennon::testing::LogLines lines("pennon_render_software::strip_cache");
    tell_cpu_side_memory(std::nullopt);
    EXPECT_TRUE(lines.lines().empty());
    // Ends on the machine's own figure, so that the last amount told is not one from the table.
    tell_cpu_side_memory(pennon_platform::physical_memory());
}

TEST_F(WindowHybrid, AViewPastTheLargestTextureIsRefused) {
    auto device = open_lavapipe();
    ASSERT_TRUE(device);
    // Taken from the device and not written as a number, because it depends on the driver. One
    // pixel more, in the height alone, must be refused with an error instead of a renderer.
    const std::uint32_t limit = device->limits.max_texture_dimension_2d;
    RendererSetup setup;
    auto made = make_window_hybrid(setup, device, nullptr, 100, limit + 1);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), "Render target texture cannot be larger than " + std::to_string(limit) +
                                          "px on either dimension (requested 100 x " + std::to_string(limit + 1) + ")");
}

}  // namespace
}  // namespace pennon_player::window_hybrid_test
