// The advanced-blend verdict at start for described adapters: the family
// rules first (logged only on GL), then the gates of this run, then the note
// "gpu-advanced-blends" kept across runs. This host gives no trial context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "render/software/hybrid/notes/advanced_note.hpp"
#include "render/software/hybrid/notes/device_notes.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/self_check/advanced_rules.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_player::advanced_verdict_test {
namespace {

namespace hy = pennon_render_software::hybrid;
namespace an = pennon_render_software::hybrid::advanced_note;
namespace fs = std::filesystem;
using Outcome = hy::AdvancedVerdict::Outcome;
using pennon_webgpu::Api;
// 8 GiB. open() and key_of() both use it, so the keys they lead to agree.
constexpr std::uint64_t kRam = std::uint64_t{8} << 30;

// The driver texts are the same for every adapter, so the cases differ by name, vendor and API
// alone. The interrupted-check test expects this driver_info in its warning.
pennon_webgpu::AdapterInfo adapter(std::string name, std::uint32_t vendor, Api backend = Api::Gl) {
    pennon_webgpu::AdapterInfo info;
    info.name = std::move(name);
    info.vendor = vendor;
    info.backend = backend;
    info.driver = "driver";
    info.driver_info = "OpenGL ES 3.2 build 24.2";
    return info;
}

// Each test gets a cache folder of its own, so a note left by one can't decide the verdict of
// another.
struct AdvancedAtStart : ::testing::Test {
    fs::path cache;
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pennon-advanced-XXXXXX";
        cache = ::mkdtemp(tmpl);
        // The interrupted-check test writes its note in here before open() has run.
        fs::create_directories(cache / "graphics");
    }
    void TearDown() override { fs::remove_all(cache); }
    fs::path note_path() const { return cache / "graphics" / "gpu-advanced-blends"; }

    // Stands for one start of the program: calling it twice on the same cache acts out two runs.
    // kept is the reason frames stay off the GPU in this run, or nothing when they don't.
    hy::DeviceNotes open(const pennon_webgpu::AdapterInfo& info, std::optional<std::string> kept = std::nullopt) {
        hy::DeviceNotesInputs in;
        in.cache_folder = cache;
        in.info = info;
        in.machine_memory = kRam;
        in.version = "0.7.1";
        in.kept_from_gpu = std::move(kept);
        // The device offers the equations and draws no complex blend by fetch.
        in.advanced_device_reason =
            hy::self_check::advanced_off_reason({info, true, false, std::nullopt, std::nullopt});
        return hy::open_device_notes(in);
    }
    // The RAM and version must stay the same as in open(), or the note a test writes by hand would
    // carry a different key from the one looked for.
    std::string key_of(const pennon_webgpu::AdapterInfo& info) const {
        return an::advanced_key(hy::GpuNote::key(info, kRam), "0.7.1", std::nullopt);
    }
};

TEST_F(AdvancedAtStart, TheFamilyRulesKeepThemOffAndSayItOnGlOnly) {
    struct Case {
        pennon_webgpu::AdapterInfo info;
        std::string reason;
        bool said;
    };
    // The Mali name comes twice: on GL its family rule decides and is logged, on Vulkan the API
    // alone rules it out and nothing is logged.
    const Case cases[] = {
        {adapter("Mali-G78", 0x13B5), "Mali: drops draws with stencil (Skia); it has framebuffer fetch", true},
        {adapter("Adreno (TM) 640", 0x5143),
         "Adreno on Android 8 or older (or a version not known): they drew wrong there (Firefox bug 1556763)", true},
        {adapter("llvmpipe (LLVM 17.0.6, 256 bits)", 0x10005), "a software GL", true},
        {adapter("Mali-G78", 0x13B5, Api::Vulkan), "not GL (no advanced blend equations in our fork there)", false},
    };
    for (const auto& c : cases) {
        // Made anew for each case and before open(), so the count below covers this start only.
        pennon::testing::LogLines lines("pennon_render_software::hybrid");
        const auto notes = open(c.info);
        EXPECT_EQ(notes.advanced.outcome, Outcome::DeviceOff) << c.info.name;
        EXPECT_FALSE(notes.advanced.advanced.has_value());
        const auto said = lines.starting("Advanced blends (KX-153): off on " + c.info.name + " (" + c.reason +
                                         "); complex blends read the target");
        EXPECT_EQ(said.size(), c.said ? 1u : 0u) << c.info.name;
        // A verdict from the device rules leaves no note. The cases share one cache folder, so a
        // note written by an earlier one would show up here too.
        EXPECT_FALSE(fs::exists(note_path()));
    }
}

TEST_F(AdvancedAtStart, PowerVrOnGlIsOfferedWithAFreshNoteThatIsNotWrittenAgain) {
    const auto info = adapter("PowerVR B-Series BXM-8-256", 0x1010);
    const auto first = open(info);
    EXPECT_EQ(first.advanced.outcome, Outcome::Offered);
    EXPECT_TRUE(first.advanced.check_due());
    const auto note = an::Note::read(note_path());
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->step, an::Step::Unchecked);
    EXPECT_EQ(note->key, key_of(info));
    EXPECT_EQ(note->timeouts, 0u);

    // Read again with nothing changed: the file is left as it was.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // A time a day back makes a rewrite visible, since writing the file would bring its time up to
    // now. Without this, two quick writes could carry times too close to tell apart.
    fs::last_write_time(note_path(), old_time);
    const auto second = open(info);
    EXPECT_EQ(second.advanced.outcome, Outcome::Offered);
    EXPECT_EQ(fs::last_write_time(note_path()), old_time);
}

// A note still at Checking means the run that wrote it never got to store a result. The next start
// turns it into Failed on disk and gives the verdict Off.
TEST_F(AdvancedAtStart, ANoteLeftCheckingFailsWithItsReasonAndTheWarning) {
    const auto info = adapter("PowerVR B-Series BXM-8-256", 0x1010);
    an::Note left(key_of(info));
    left.step = an::Step::Checking;
    // Not zero, so that the check below can tell a count that was carried over from one that was
    // reset. It stays 1, so the unfinished check isn't added as a timeout either.
    left.timeouts = 1;
    ASSERT_TRUE(left.write(note_path()).has_value());
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    const auto notes = open(info);
    EXPECT_EQ(notes.advanced.outcome, Outcome::Off);
    const auto note = an::Note::read(note_path());
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->step, an::Step::Failed);
    EXPECT_EQ(note->timeouts, 1u);
    EXPECT_EQ(note->why, "the self-check didn't finish in the last run (a crash, a hang or the app ended inside it)");
    // starting() is given only the beginning of the line, so the bracketed part of the reason is
    // checked in the note and not here.
    EXPECT_EQ(lines
                  .starting("Advanced blends (KX-153): off on PowerVR B-Series BXM-8-256 (OpenGL ES 3.2 build 24.2): "
                            "the self-check didn't finish in the last run")
                  .size(),
              1u);
}

TEST_F(AdvancedAtStart, TheCpuRouteKeepsThemOffThisRunWithoutTouchingTheNote) {
    const auto info = adapter("PowerVR B-Series BXM-8-256", 0x1010);
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    // The PowerVR passes the family rules, as the fresh-note test shows, so the reason given here
    // is what decides.
    const auto notes = open(info, "PENNON_ROUTE=cpu");
    EXPECT_EQ(notes.advanced.outcome, Outcome::KeptFromGpu);
    EXPECT_FALSE(fs::exists(note_path()));
    EXPECT_EQ(lines
                  .starting("Advanced blends (KX-153): off this run on PowerVR B-Series BXM-8-256, frames kept from "
                            "the GPU (PENNON_ROUTE=cpu)")
                  .size(),
              1u);
}

}  // namespace
}  // namespace pennon_player::advanced_verdict_test
