/*
 * Checks what happens when a GPU is lost, replaced or out of memory: whether a recorded hang still
 * stands, how a lack of memory is reported, and in what order a new device is set up. The hang
 * tests work on a real note file in a temporary folder, with the HangNotes callbacks supplying
 * keys and recording who was cleared. The other tests keep the state between calls in local
 * variables, so later expectations depend on the calls before them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/clock.hpp"
#include "render/software/hybrid/device_change/device_change.hpp"
#include "render/software/hybrid/device_change/out_of_memory.hpp"
#include "testlib/logs/log_lines.hpp"

namespace device_change_test {

namespace {

namespace hy = pennon_render_software::hybrid;
namespace sc = pennon_render_software::self_check;
namespace wg = pennon_webgpu;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct Lines : pennon::testing::LogLines {
    Lines() : pennon::testing::LogLines("pennon_render_software::hybrid") {}
};

// The driver texts are the same for all adapters, so in these tests GPUs differ by name, ids, API
// or type.
wg::AdapterInfo adapter(std::string name, std::uint32_t vendor, std::uint32_t device, wg::Api api,
                        wg::DeviceType type = wg::DeviceType::IntegratedGpu) {
    wg::AdapterInfo a;
    a.name = std::move(name);
    a.vendor = vendor;
    a.device = device;
    a.backend = api;
    a.device_type = type;
    a.driver = "drv";
    a.driver_info = "1.0";
    return a;
}

// A missing file reads as empty text, which read_gpu_key below then turns into no key.
std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A "gpu-hung" note in a folder of its own, keyed by the adapter's name.
struct HangFixture : ::testing::Test {
    // The process id and the test's name keep the folder apart from those of other tests and of
    // runs at the same time.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pennon-hang-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path note = dir / "gpu-hung";
    std::vector<std::string> not_hung;
    hy::HangNotes notes;

    HangFixture() {
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so the note is closed and on disk at the end of this
        // statement, before anything reads it.
        std::ofstream(note) << "gpu=Old GPU\nhang_count=1\n";
        notes.note_path = note;
        notes.machine_memory_known = true;
        notes.device_key = [](const wg::AdapterInfo& a) { return a.name; };
        // Takes the text between "gpu=" and the line's end. For "gpu=Old GPU" the newline is at
        // index 11, so 11 - 4 = 7 characters are taken. Without a newline the rest of the text is
        // the key.
        notes.read_gpu_key = [this]() -> std::optional<std::string> {
            const std::string t = read_text(note);
            if (!t.starts_with("gpu=")) return std::nullopt;
            return t.substr(4, t.find('\n') - 4);
        };
        notes.not_hung_this_run = [this](const wg::AdapterInfo& a) { not_hung.push_back(a.name); };
    }
    ~HangFixture() override { std::filesystem::remove_all(dir); }
};

TEST_F(HangFixture, AHangStandsOnTheSameGpuAndGoesWithAnotherOne) {
    const auto old_gpu = adapter("Old GPU", 0x8086, 0x46a6, wg::Api::Vulkan);
    // Vendor and device ids decide whether it is the same GPU: the GL adapter has another name but
    // equal ids, so the note stays. A software adapter has other ids, yet doesn't count as a
    // replacement.
    struct Case {
        const char* what;
        wg::AdapterInfo now;
        bool note_stays;
    } cases[] = {
        {"the same GPU", old_gpu, true},
        {"the same GPU under another back end", adapter("Old GPU (GL)", 0x8086, 0x46a6, wg::Api::Gl), true},
        {"a software adapter", adapter("llvmpipe", 0x10005, 0, wg::Api::Vulkan, wg::DeviceType::Cpu), true},
        {"another GPU", adapter("New GPU", 0x10de, 0x2504, wg::Api::Vulkan), false},
    };
    for (const auto& c : cases) {
        // Written anew for each case, since an earlier one may have removed it.
        std::ofstream(note) << "gpu=Old GPU\nhang_count=1\n";
        std::optional<std::string> raster_off = std::string(hy::kHungReason);
        // The three results go together: when the note goes, the hang reason is cleared and the
        // loss is counted as an ordinary one.
        const bool counted = hy::decide_hang({old_gpu, std::nullopt, true}, c.now, raster_off, notes);
        EXPECT_EQ(std::filesystem::exists(note), c.note_stays) << c.what;
        EXPECT_EQ(raster_off.has_value(), c.note_stays) << c.what;
        EXPECT_EQ(counted, !c.note_stays) << c.what;
    }
    // Over all four cases the callback ran once, for the GPU that had been lost and not for its
    // replacement.
    EXPECT_EQ(not_hung, std::vector<std::string>{"Old GPU"});
}

TEST_F(HangFixture, TheNoteBeforeTheHangIsPutBack) {
    Lines lines;
    std::optional<std::string> raster_off = std::string("PENNON_ROUTE=cpu");
    const auto old_gpu = adapter("Old GPU", 0x8086, 0x46a6, wg::Api::Vulkan);
    // The second value is the note's text from before the hang. It replaces the present note,
    // where the test above, with none, expects the file to be gone.
    const bool counted = hy::decide_hang({old_gpu, std::string("gpu=Old GPU\nhang_count=0\n"), true},
                                         adapter("New GPU", 0x10de, 0x2504, wg::Api::Vulkan), raster_off, notes);
    EXPECT_EQ(read_text(note), "gpu=Old GPU\nhang_count=0\n");
    EXPECT_FALSE(counted);  // frames stay on the CPU for their own reason
    // This reason has nothing to do with the hang, so clearing the hang must leave it alone.
    EXPECT_EQ(raster_off, "PENNON_ROUTE=cpu");
    EXPECT_EQ(lines
                  .starting("The GPU was lost with a GPU change (Old GPU 8086:46a6, driver drv 1.0 replaced by New GPU "
                            "10de:2504, driver drv 1.0): not put down to a hang, note removed (the one before it put "
                            "back); counted as any loss")
                  .size(),
              1u);
    // No temporary file is left beside the note.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(OutOfMemoryReport, SaidOnceWithTheStay) {
    Lines lines;
    pennon_platform::ManualClock clock;
    // Carries the last time seen from one call to the next, which is how a repeated report is
    // recognized.
    std::optional<pennon_platform::Instant> seen;
    const auto t0 = clock.now();
    hy::OutOfMemoryFacts f{t0, 2, std::nullopt, t0};
    EXPECT_EQ(hy::see_gpu_out_of_memory(f, seen), 2u);
    EXPECT_FALSE(hy::see_gpu_out_of_memory(f, seen));  // the same time again
    f.ran_out_at = t0 + seconds(1);                    // within the 2 s wait of the one seen
    EXPECT_FALSE(hy::see_gpu_out_of_memory(f, seen));
    // A silent call still moves the time seen forward. The next one, at 3 s, is therefore measured
    // from 1 s: 2 s apart, no longer within the wait, and reported again.
    EXPECT_EQ(seen, t0 + seconds(1));
    f.ran_out_at = t0 + seconds(3);
    EXPECT_EQ(hy::see_gpu_out_of_memory(f, seen), 2u);
    // Two lines, for the reports at 0 s and 3 s. The two silent calls logged nothing.
    EXPECT_EQ(
        lines.starting("The GPU ran out of memory: frames stay on the CPU for 2 s, then it is tried again").size(), 2u);
    // No refusals, the router's memory stay 7.2 s from its end.
    f.memory_refusals = 0;
    f.ran_out_at = t0 + seconds(10);
    f.frame_started = t0 + seconds(10);
    f.memory_stay_end = f.frame_started + milliseconds(7200);
    // The 7.2 s left are rounded up to 8, so the stated stay isn't shorter than the real one.
    EXPECT_EQ(hy::see_gpu_out_of_memory(f, seen), 8u);
    EXPECT_EQ(lines
                  .starting("The window's picture or an upload got no GPU memory (the driver's or the memory ceiling's "
                            "refusal): frames stay on the CPU for 8 s, then the GPU may be tried again")
                  .size(),
              1u);
}

TEST(DeviceChange, TheOldDevicesLearningGoesAndTheRulesAreAskedAgain) {
    pennon_platform::ManualClock clock;
    hy::MemoryPolicy policy;
    // Set so that router_memory has to be called with true, which shows up as "memory tight".
    policy.memory_class_tight = true;
    hy::OsMemoryCheck os;
    std::optional<std::string> raster_off = std::string("a software adapter");
    std::optional<hy::PendingHang> hang;
    std::optional<sc::Check> check;
    bool keep = true;
    // The callbacks append here, so the comparisons below check their order as well as which of
    // them ran.
    std::vector<std::string> did;
    const auto gpu = adapter("New GPU", 0x10de, 0x2504, wg::Api::Vulkan);

    hy::DeviceChange c;
    c.adapter = &gpu;
    c.backend_changed = true;
    c.memory_is_ram = false;
    c.raster_off = &raster_off;
    c.pending_hang = &hang;
    c.self_check = &check;
    c.keep_gpu_side = &keep;
    c.router_forget_speed = [&] { did.push_back("forget speed"); };
    c.router_memory = [&](bool tight) { did.push_back(tight ? "memory tight" : "memory fine"); };
    // Answering with no reason is what clears raster_off below, where "a software adapter" stood
    // for the old device.
    c.gpu_raster_off = [&] {
        did.push_back("rules");
        return std::optional<std::string>();
    };
    c.ask_return_rule = [&] { did.push_back("return rule"); };
    c.warm_up_pipelines = [&] { did.push_back("warm up"); };
    // Tells step 2's flags from step 1's by the third one.
    c.set_draw_caution = [&](const std::array<bool, 3>& f) { did.push_back(f[2] ? "caution 2" : "caution 1"); };
    c.lose_caches_past_gpu_limit = [&] { did.push_back("caches past the limit"); };
    hy::change_device(c, policy, os);
    EXPECT_FALSE(raster_off);
    EXPECT_FALSE(keep);
    EXPECT_FALSE(policy.memory_is_ram);
    // No self-check exists yet, so no draw caution is set.
    EXPECT_EQ(did, (std::vector<std::string>{"forget speed", "memory tight", "rules", "return rule", "warm up",
                                             "caches past the limit"}));

    // With a self-check the rules aren't asked: the check stands in for them.
    check.emplace();
    check->caution_step = 2;
    check->ask = 2;
    check->frames_seen = 9;
    did.clear();
    // With the back end unchanged the learned speed is kept: "forget speed" is missing from the
    // second list.
    c.backend_changed = false;
    hy::change_device(c, policy, os);
    EXPECT_EQ(did, (std::vector<std::string>{"memory tight", "caution 2", "return rule", "warm up",
                                             "caches past the limit"}));
    // The check keeps its step but starts its observations over: the ask of 2 and the 9 frames
    // belonged to the old device.
    EXPECT_EQ(check->ask, 0);
    EXPECT_EQ(check->frames_seen, 0u);
}

}  // namespace

}  // namespace device_change_test
