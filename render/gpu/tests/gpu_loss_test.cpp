/*
 * Checks how a lost GPU device is noted, explained and logged. The callbacks device_lost and
 * uncaptured_error write into a shared gpu_loss::Cells, and make_loss turns those cells, the
 * adapter and a LostNote into a reason text and a cause number. The GpuWorkLog held by the cells
 * tells how long ago work was given and how long the machine slept. Some tests call these
 * functions on hand-made cells, and one goes through a whole device set, where losing the device
 * starts the chain. Ages and sleeps come from clocks the tests move, so boundaries are hit
 * exactly.
 */
#include "render/gpu/device/gpu_loss.hpp"
#include "base/tests/capture.hpp"
#include "platform/clock.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::gpu_loss_test {
namespace {

using namespace std::chrono_literals;
using pennon_webgpu::Api;
using pennon_webgpu::ErrorKind;
using pennon_webgpu::GpuError;

// A wall clock the test moves, apart from the monotonic one (which stops while the machine sleeps).
struct Wall {
    std::int64_t ms = 1'700'000'000'000;
    // The returned function holds a pointer to this Wall, so the Wall must outlive the GpuWorkLog
    // that reads it and must not be moved; later changes to ms are seen at the next call.
    GpuWorkLog::WallClock clock() {
        return [this] { return ms; };
    }
};

// The lost flag is allocated here because the tests and device_lost go through the pointer without
// a null check in the tests; a Cells made by hand must get one before use.
std::shared_ptr<gpu_loss::Cells> cells_with(std::shared_ptr<GpuWorkLog> log) {
    auto cells = std::make_shared<gpu_loss::Cells>();
    cells->work_log = std::move(log);
    cells->lost = std::make_shared<std::atomic<bool>>(false);
    return cells;
}

// Sleep is estimated as the wall time minus the monotonic time passed since the latest work, and
// never falls below zero. The work kinds are indices: 0 is the frame, 1 the pipeline warm-up and 2
// the presenter upload.
TEST(GpuLoss, WorkAgesAndTheSleepEstimate) {
    pennon_platform::ManualClock mono;
    Wall wall;
    GpuWorkLog log(wall.clock());
    EXPECT_EQ(log.slept(), 0ms);
    // With no work given, the kinds appear in index order, each as never.
    EXPECT_EQ(log.ages().describe(),
              "GPU-side frame never, pipeline warm-up never, presenter upload never, window and menus (Dear ImGui) "
              "never");

    // The upload comes 1.5 s before the frame, so after 3 s more it is 4.5 s old. The description
    // lists the newest work first and puts the kinds without work at the end.
    log.gave(2);
    mono.advance(1500ms);
    wall.ms += 1500;
    log.gave(0);
    // 3 s awake after the frame, with 40 s asleep in between.
    mono.advance(3s);
    // The wall clock gains 43 s while the monotonic one gains 3 s: 43,000 - 3,000 = 40,000 ms
    // asleep. Ages leave the sleep out, so the frame is 3.0 s old, not 43.
    wall.ms += 43'000;
    EXPECT_EQ(log.slept(), 40'000ms);
    EXPECT_EQ(log.ages().describe(),
              "GPU-side frame 3.0 s ago, presenter upload 4.5 s ago, pipeline warm-up never, window and menus (Dear "
              "ImGui) never");
    // A later warm-up is what the estimate goes by; a wall clock set back gives no sleep.
    log.gave(1);
    // Since the warm-up the wall clock moved by -60 s and the monotonic one by +2 s; the
    // difference of -62 s is clamped to 0.
    mono.advance(2s);
    wall.ms -= 60'000;
    EXPECT_EQ(log.slept(), 0ms);
}

// Each case sets the cells by hand and feeds make_loss a note, so reason, cause and the sleep flag
// are checked without a device or a callback.
TEST(GpuLoss, ReasonsAndCauses) {
    struct Case {
        pennon_webgpu::Api backend;
        std::string message;
        std::chrono::milliseconds slept;
        bool to_memory;
        std::string reason;
        std::uint8_t cause;
        bool across_sleep = false;
    };
    // A sleep of 5 s still counts as a hang with cause 0, while one of 40 s adds the prefix and
    // changes the cause to 2. The same message is read per backend: Vulkan and Dx12 name their
    // error codes, but Metal's does not say it was a hang, so it gets cause 2. Want of memory is
    // cause 1.
    const Case cases[] = {
        {Api::Vulkan, "Device is lost", 3000ms, false, "hung or reset (Vulkan: VK_ERROR_DEVICE_LOST)", 0},
        {Api::Vulkan, "Device is lost", 5000ms, false, "hung or reset (Vulkan: VK_ERROR_DEVICE_LOST)", 0},
        {Api::Vulkan, "Device is lost", 40'000ms, false,
         "lost across a sleep (40 s): hung or reset (Vulkan: VK_ERROR_DEVICE_LOST)", 2, true},
        {Api::Dx12, "Device is lost", 0ms, false, "hung or reset (Dx12: DXGI_ERROR_DEVICE_REMOVED or _RESET)", 0},
        {Api::Metal, "Device is lost", 0ms, false, "lost (Metal, pennon_webgpu: Device is lost), not told to be a hang",
         2},
        {Api::Vulkan, "Out of memory", 0ms, true, "lost for want of memory (pennon_webgpu: Out of memory)", 1},
        {Api::Gl, "context gone", 0ms, false, "its driver failed (Gl, pennon_webgpu: context gone)", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        auto cells = cells_with(std::make_shared<GpuWorkLog>());
        cells->lost->store(true);
        cells->lost_to_memory.store(c.to_memory);
        auto info = testing::adapter(c.backend, 0x10DE, 0x2484, "NVIDIA GeForce RTX 3070");
        auto loss = gpu_loss::make_loss(*cells, info, LostNote{c.message, c.slept, {}});
        EXPECT_EQ(loss.reason, c.reason);
        EXPECT_EQ(loss.cause, c.cause);
        EXPECT_EQ(loss.across_sleep, c.across_sleep);
    }
}

// A loss is put down to memory if its message says so, or if memory ran out at most ten seconds
// earlier. The cases sit on both sides of that limit.
TEST(GpuLoss, TheLostCallbackPutsItDownToMemoryWithinTenSeconds) {
    // The clock is not handed to the cells; while it lives, it drives the time that note_ran_out
    // and device_lost read.
    pennon_platform::ManualClock mono;
    struct Case {
        std::string message;
        std::optional<std::chrono::milliseconds> since_ran_out;
        bool to_memory;
        std::string line;
    };
    // 10,000 ms still counts as memory and 10,500 ms does not, so the limit is inclusive. No time
    // means memory never ran out, and an empty line means the logged text is not checked.
    const Case cases[] = {
        {"Device is lost", 9900ms, true,
         "The GPU stopped working: the driver reset it or the system took it away, as when it hangs, sleeps or "
         "updates, after running out of memory earlier (pennon_webgpu: Device is lost)"},
        {"Device is lost", 10'000ms, true, ""},
        {"Device is lost", 10'500ms, false, ""},
        {"Device is lost", std::nullopt, false,
         "The GPU stopped working: the driver reset it or the system took it away, as when it hangs, sleeps or "
         "updates (pennon_webgpu: Device is lost)"},
        {"Out of memory", std::nullopt, true,
         "The GPU stopped working: it ran out of memory while drawing (pennon_webgpu: Out of memory)"},
        {"vkQueueSubmit failed", std::nullopt, false,
         "The GPU stopped working: its driver failed (pennon_webgpu: vkQueueSubmit failed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        pennon::testing::ScopedCapture log;
        auto cells = cells_with(std::make_shared<GpuWorkLog>());
        if (c.since_ran_out) {
            // The moment of running out is what the limit is measured from. ran_out_earlier is set
            // in the 10,500 ms case too, yet that loss is not put down to memory, so the flag
            // alone does not decide it.
            cells->note_ran_out();
            cells->ran_out_earlier.store(true);
            mono.advance(*c.since_ran_out);
        }
        gpu_loss::device_lost(*cells, c.message);
        // A second call keeps the first note.
        gpu_loss::device_lost(*cells, "later");
        EXPECT_TRUE(cells->lost->load());
        EXPECT_EQ(cells->lost_to_memory.load(), c.to_memory);
        EXPECT_EQ(cells->lost_note->message, c.message);
        if (!c.line.empty()) {
            EXPECT_EQ(log->count_containing(c.line), 1u);
        }
    }
    // This takes no cells: it answers for the whole process and stays true although the last case
    // was not a loss to memory.
    EXPECT_TRUE(gpu_loss::lost_to_memory_anywhere());
}

// Two sets of cells share one log here: cells has run out of memory, fresh has not. The same kind
// of validation error is therefore logged for one and kept quiet for the other.
TEST(GpuLoss, UncapturedErrors) {
    // The record of errors already reported is kept outside the cells, so it is cleared first;
    // otherwise an earlier test could change the counts below.
    descriptors::forget_unexpected_errors_for_tests();
    pennon::testing::ScopedCapture log;
    auto cells = cells_with(std::make_shared<GpuWorkLog>());
    // The two messages differ, yet they give one warning between them: running out is reported
    // once per cells, not once per text.
    gpu_loss::uncaptured_error(*cells, Api::Vulkan, GpuError{ErrorKind::OutOfMemory, "no room for a texture"});
    gpu_loss::uncaptured_error(*cells, Api::Vulkan, GpuError{ErrorKind::OutOfMemory, "no room again"});
    EXPECT_TRUE(cells->out_of_memory.load());
    EXPECT_TRUE(cells->out_of_memory_seen.load());
    EXPECT_TRUE(cells->ran_out_at().has_value());
    std::size_t warned = 0;
    for (const auto& l : log->lines())
        if (l.message.starts_with("The GPU ran out of memory: ")) warned += l.level == pennon::log::Level::Warn;
    EXPECT_EQ(warned, 1u);
    // Validation errors after running out are fallout, not news; before it, they are.
    auto fresh = cells_with(std::make_shared<GpuWorkLog>());
    gpu_loss::uncaptured_error(*fresh, Api::Vulkan, GpuError{ErrorKind::Validation, "a sampler is wrong"});
    EXPECT_EQ(log->count_containing("gpu error ("), 1u);
    gpu_loss::uncaptured_error(*cells, Api::Vulkan, GpuError{ErrorKind::Validation, "a texture is missing"});
    EXPECT_EQ(log->count_containing("gpu error ("), 1u);
    fresh->texture_refusals.store(1);
    gpu_loss::uncaptured_error(*fresh, Api::Vulkan, GpuError{ErrorKind::Validation, "a sampler is wrong"});
    EXPECT_EQ(log->count_containing("gpu error ("), 1u);
    // Once the device is lost nothing more is said.
    gpu_loss::device_lost(*cells, "Device is lost");
    // Counted after device_lost, which logs a line of its own; from here the number of lines must
    // not move.
    const auto before = log->lines().size();
    gpu_loss::uncaptured_error(*cells, Api::Vulkan, GpuError{ErrorKind::Validation, "after the end"});
    EXPECT_EQ(log->lines().size(), before);
}

// Here nothing is set by hand: losing the device has to reach the set's lost flag and its loss()
// through the hooks that open_descriptors installed.
TEST(GpuLoss, TheLayersHookThroughTheDeviceSet) {
    for (auto message : {"Device is lost", "Out of memory"}) {
        SCOPED_TRACE(message);
        auto d = testing::open_descriptors();
        ASSERT_TRUE(d);
        pennon::testing::ScopedCapture log;
        // Gives frame work before the loss, so that the loss has an age for kind 0 and the log
        // line can name the frame as the last work.
        d->gave(0);
        d->device.lose_for_test(message);
        // Read straight after the loss without waiting, so the hook must have run before
        // lose_for_test returned.
        EXPECT_TRUE(d->lost->load());
        const auto& loss = d->loss();
        const auto& again = d->loss();
        // loss() is worked out once and kept: both calls give the same object, and the log line
        // checked below appears once despite two calls.
        EXPECT_EQ(&loss, &again);
        if (std::string_view(message) == "Out of memory") {
            EXPECT_EQ(loss.cause, 1);
            EXPECT_EQ(loss.reason, "lost for want of memory (pennon_webgpu: Out of memory)");
        } else {
            EXPECT_EQ(loss.cause, 0);
            EXPECT_EQ(loss.reason, "hung or reset (Vulkan: VK_ERROR_DEVICE_LOST)");
        }
        EXPECT_TRUE(loss.ages.ages[0].has_value());
        EXPECT_EQ(log->count_containing("GPU lost (Vulkan, " + d->info.name), 1u);
        EXPECT_EQ(log->count_containing("; last GPU work: GPU-side frame "), 1u);
    }
}

// Two adapters are the same GPU when their description, driver version included, agrees; the PCI
// bus id separates them only when both have one.
TEST(GpuLoss, IdentityOfAGpu) {
    auto a = testing::adapter(Api::Vulkan, 0x10DE, 0x2484, "NVIDIA GeForce RTX 3070", "NVIDIA", "535.54");
    EXPECT_EQ(gpu_loss::describe_gpu(a), "NVIDIA GeForce RTX 3070 10de:2484, driver NVIDIA 535.54");
    // Ids are padded to four hex digits, so 0x5 becomes 0005. An empty driver name and version
    // still leave their separating spaces, hence the two at the end.
    EXPECT_EQ(gpu_loss::describe_gpu(testing::adapter(Api::Vulkan, 0x5, 0x1, "x")), "x 0005:0001, driver  ");
    auto b = a;
    EXPECT_TRUE(gpu_loss::same_gpu(a, b));
    b.driver_info = "535.86";
    EXPECT_FALSE(gpu_loss::same_gpu(a, b));
    b = a;
    b.pci_bus_id = "0000:01:00.0";
    // Only b has a bus id at this point, and an id on one side is no proof of two cards. Once a
    // gets a different one, they no longer match.
    EXPECT_TRUE(gpu_loss::same_gpu(a, b));
    a.pci_bus_id = "0000:02:00.0";
    EXPECT_FALSE(gpu_loss::same_gpu(a, b));
}

}  // namespace
}  // namespace pennon_render_gpu::gpu_loss_test
