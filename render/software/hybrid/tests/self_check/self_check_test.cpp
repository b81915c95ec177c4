/*
 * Drives the self-checks and rules that decide whether a GPU feature stays on and which side
 * starts drawing. Most tests hand the deciding functions made-up devices, counts, cells and
 * instants, so a time limit of 20 s passes without waiting; three open a live device. The answers
 * then go where they take effect: into the device set's flag, a note on disk or a router. Log
 * lines are compared as text, so a change of wording there breaks these tests too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/hybrid/self_check/advanced_device.hpp"
#include "render/software/hybrid/self_check/advanced_poll.hpp"
#include "render/software/hybrid/self_check/advanced_rules.hpp"
#include "render/software/hybrid/self_check/fetch_check.hpp"
#include "render/software/hybrid/self_check/start_rule.hpp"
#include "render/software/hybrid/self_check/upload_check.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace self_check_test {

namespace {

namespace hy = pennon_render_software::hybrid;
namespace sc = pennon_render_software::hybrid::self_check;
using namespace std::chrono_literals;
using pennon_platform::Instant;
using pennon_webgpu::Api;

// Gives a GL device that offers the equations and leaves the other fields at their defaults. A row
// that depends on the Android version or the GLES text has to set it, or it gets the answer for a
// version not known.
sc::AdvancedDevice gl_device(std::string name, std::uint32_t vendor) {
    sc::AdvancedDevice d;
    d.info.name = std::move(name);
    d.info.vendor = vendor;
    d.info.backend = Api::Gl;
    d.has_equations = true;
    return d;
}

TEST(AdvancedBlendRules, TheFirstRuleThatMatchesKeepsThemOff) {
    struct Case {
        sc::AdvancedDevice device;
        // Empty when no rule keeps the blends off.
        std::optional<std::string> reason;
    };
    // Takes the device by value and hands back the changed copy, so each row starts from a fresh
    // device.
    auto with = [](sc::AdvancedDevice d, auto change) {
        change(d);
        return d;
    };
    // The first three rows change one field each of the PowerVR device that no rule turns off
    // further down, so the reason can only come from that field. The Adreno 650 rows walk through
    // the rules in the same way: without a version it stops at the Android rule, with API 30 and
    // GLES 3.1 at the GLES rule, and with 3.2 nothing stops it.
    const Case cases[] = {
        {with(gl_device("PowerVR B-Series BXM-8-256", 0x1010), [](auto& d) { d.has_equations = false; }),
         "the GL driver doesn't offer KHR_blend_equation_advanced_coherent"},
        {with(gl_device("PowerVR B-Series BXM-8-256", 0x1010), [](auto& d) { d.fetch_draws_blends = true; }),
         "framebuffer fetch draws complex blends here"},
        {with(gl_device("PowerVR B-Series BXM-8-256", 0x1010), [](auto& d) { d.info.backend = Api::Vulkan; }),
         "not GL (no advanced blend equations in our fork there)"},
        {gl_device("ANGLE (Samsung Xclipse 920)", 0x144d),
         "ANGLE (Samsung Xclipse's GL): emulated equations, unchecked"},
        {gl_device("llvmpipe (LLVM 17.0.6, 256 bits)", 0x10005), "a software GL"},
        {gl_device("Qualcomm GPU", 0x5143), "a Qualcomm GPU whose Adreno model can't be read"},
        {gl_device("Qualcomm(R) Adreno(TM) X1-85", 0x4D4F4351),
         "Snapdragon X's Adreno (Windows on Arm's GL, a mapping layer): no phone driver, unchecked"},
        {gl_device("Adreno (TM) 540", 0x5143),
         "Adreno 5xx and older: corruption (Chromium GPU driver bug 117, Skia GrGLCaps)"},
        {gl_device("Adreno (TM) 650", 0x5143),
         "Adreno on Android 8 or older (or a version not known): they drew wrong there (Firefox bug 1556763)"},
        {with(gl_device("Adreno (TM) 650", 0x5143),
              [](auto& d) { d.android_api = 30, d.gles_text = "OpenGL ES 3.1 V@0502.0"; }),
         "Adreno without GLES 3.2"},
        {with(gl_device("Adreno (TM) 650", 0x5143),
              [](auto& d) { d.android_api = 30, d.gles_text = "OpenGL ES 3.2 V@0502.0"; }),
         std::nullopt},
        {gl_device("Mesa Intel(R) UHD Graphics 620", 0x8086),
         "Intel: Skia turns advanced blend equations off on every Intel GL driver"},
        {gl_device("Mali-G78", 0x13B5), "Mali: drops draws with stencil (Skia); it has framebuffer fetch"},
        {gl_device("NVIDIA GeForce GTX 1060", 0x10DE), "NVIDIA: Skia turns them off before driver 337; unchecked"},
        {gl_device("AMD Radeon RX 6600 (radeonsi)", 0x1002),
         "AMD on GL: radeonsi's blend barrier doesn't reach multisampled targets (our repro)"},
        {gl_device("PowerVR B-Series BXM-8-256", 0x1010), std::nullopt},  // the self-check decides
        {gl_device("Vivante GC7000", 0x10002), "a GL driver not checked for advanced blend equations"},
    };
    // Compares the whole optional, so a wrong text fails, and so does a reason where none is
    // expected.
    for (const auto& c : cases) EXPECT_EQ(sc::advanced_off_reason(c.device), c.reason) << c.device.info.name;
}

// A scripted check: made after `made_after` polls, answers after `answer_after`
// polls per run, each run's counts from the list.
struct ScriptedRuns final : sc::FetchRuns {
    // Calls to made() that answer Pending first: with 2, the third call is Ready.
    int made_after = 0;
    bool make_fails = false;
    int answer_after = 0;
    std::uint8_t answer_state = 1;
    std::deque<std::optional<std::vector<sc::Count>>> counts;
    int polls = 0;
    int waiting = 0;
    // These point to the test's own variables, because the check takes ownership of the runs; the
    // test can still read them after the check has let the runs go. They have to outlive the
    // check.
    int* submits;
    bool* released;
    ScriptedRuns(int* s, bool* r) : submits(s), released(r) {}

    Made made() override {
        // Tested before the count of polls, so a making that fails does so on the first call,
        // whatever made_after says.
        if (make_fails) return Made::Failed;
        return polls++ >= made_after ? Made::Ready : Made::Pending;
    }
    bool lost() override { return false; }
    void submit() override {
        ++*submits;
        // Set again at each submit, so every run waits its full number of polls and not only the
        // first.
        waiting = answer_after;
    }
    // 0 means no answer yet. With answer_after at 3, three calls give 0 and the fourth gives
    // answer_state, where 1 leads to take() and 2 stands for a read back that failed.
    std::uint8_t answer() override { return waiting-- > 0 ? 0 : answer_state; }
    // Hands out one entry per run, in order. front() on an empty deque is undefined, so a script
    // needs an entry for each run that answers 1; the rows with an empty list never get that far.
    // An entry of nullopt plays a read back that came back unwritten.
    std::optional<std::vector<sc::Count>> take() override {
        auto c = counts.front();
        counts.pop_front();
        return c;
    }
    // This size and the 25 ms below come back in the pass line as "4 KB of GPU memory" and "made
    // on another thread in 25 ms".
    std::uint64_t bytes() const override { return 4096; }
    std::chrono::nanoseconds making() const override { return 25ms; }
    void release() override { *released = true; }
};

const sc::FetchNames kNames{"llvmpipe (LLVM 17)", "Mesa 24", "llvmpipe", false};

TEST(FetchSelfCheckVerdict, PassesFailsOrIsNotAvailable) {
    using Kind = sc::FetchVerdict::Kind;
    // The first number is the 1x or 4x that the pass line names. A run passes when the others are
    // zero in both of its counts; 12 and 3 in bad4 make it fail.
    const sc::Count good{1, 0, 0, 0};
    const sc::Count good4{4, 0, 0, 0};
    const sc::Count bad4{4, 12, 0, 3};
    struct Case {
        const char* what;
        int made_after;
        bool make_fails;
        int answer_after;
        std::uint8_t answer_state;
        std::vector<std::optional<std::vector<sc::Count>>> counts;
        // Long steps reach the limits in few polls: at 1 s a poll, the 20 s for making the objects
        // are over after about twenty, far below the cap of 1000.
        Instant::duration step;  // between polls
        Kind kind;
        std::string reason;
        // Runs started before the verdict: none when the objects were never made, one when the
        // first run gave no usable answer, two when the second run was reached.
        int submits;
    } cases[] = {
        {"two runs pass",
         2,
         false,
         1,
         1,
         {std::vector{good, good4}, std::vector{good, good4}},
         10ms,
         Kind::Passed,
         "",
         2},
        {"the second run fails",
         0,
         false,
         0,
         1,
         {std::vector{good, good4}, std::vector{good, bad4}},
         10ms,
         Kind::Failed,
         "",
         2},
        {"objects never made", 1000000, false, 0, 1, {}, 1s, Kind::NotAvailable, "its objects weren't made in 20 s", 0},
        {"objects couldn't be made", 0, true, 0, 1, {}, 1s, Kind::NotAvailable, "its objects couldn't be made", 0},
        {"no answer", 0, false, 1000000, 1, {}, 100ms, Kind::NotAvailable, "no answer in 2 s", 1},
        {"read back failed", 0, false, 0, 2, {}, 10ms, Kind::NotAvailable, "its read back failed", 1},
        {"came back unwritten",
         0,
         false,
         0,
         1,
         {std::nullopt},
         10ms,
         Kind::NotAvailable,
         "its read back came back unwritten",
         1},
    };
    for (const auto& c : cases) {
        int submits = 0;
        bool released = false;
        auto runs = std::make_unique<ScriptedRuns>(&submits, &released);
        runs->made_after = c.made_after;
        runs->make_fails = c.make_fails;
        runs->answer_after = c.answer_after;
        runs->answer_state = c.answer_state;
        // The table keeps vectors and the script takes from the front of a deque, so the entries
        // are copied over.
        runs->counts.assign(c.counts.begin(), c.counts.end());
        const Instant start{};
        sc::FetchCheck check(std::move(runs), start, 2);
        std::optional<sc::FetchVerdict> verdict;
        Instant now = start;
        // The cap ends the loop for a check that never answers, and the assert below then names
        // the row. A made_after or answer_after of 1000000 lies beyond the cap, so in those rows
        // only the check's own time limit can end it.
        for (int poll = 0; poll < 1000 && !verdict; ++poll, now += c.step) verdict = check.poll(now, kNames);
        ASSERT_TRUE(verdict) << c.what;
        EXPECT_EQ(verdict->kind, c.kind) << c.what;
        EXPECT_EQ(verdict->reason, c.reason) << c.what;
        EXPECT_EQ(submits, c.submits) << c.what;
        // The GPU objects are let go of on every outcome, failures and timeouts included.
        EXPECT_TRUE(released) << c.what;
        EXPECT_TRUE(check.done());
        // The verdict is given once; a later poll returns nothing and must not touch the released
        // runs.
        EXPECT_FALSE(check.poll(now, kNames)) << c.what;
    }
}

TEST(FetchSelfCheckVerdict, TheLinesOfAFailureAndAPass) {
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    int submits = 0;
    bool released = false;
    auto runs = std::make_unique<ScriptedRuns>(&submits, &released);
    // One entry is enough though three runs are asked for: the 7 and 2 at 4x fail the first run,
    // and the check stops there.
    runs->counts = {std::vector<sc::Count>{{1, 0, 0, 0}, {4, 0, 7, 2}}};
    sc::FetchCheck failing(std::move(runs), Instant{}, 3);
    // A single poll reaches the verdict: with nothing to wait for, making, submit, answer and
    // counts are all gone through in one call.
    ASSERT_TRUE(failing.poll(Instant{}, kNames));
    const auto failed = lines.starting("Fetch self-check (KX-234) on llvmpipe (LLVM 17) (Mesa 24, Vulkan, llvmpipe): ");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("under fetch draws (run 1 of 3); framebuffer fetch off for this session: complex blends "
                             "read layers (KX-85)"),
              std::string::npos)
        << failed[0];

    auto passing = std::make_unique<ScriptedRuns>(&submits, &released);
    // Gives the 48 ms in the line below: the poll that submits also asks for the answer, three
    // asks get none, and the fourth comes 3 x 16 ms after the submit.
    passing->answer_after = 3;
    passing->counts = {std::vector<sc::Count>{{1, 0, 0, 0}, {4, 0, 0, 0}}};
    sc::FetchCheck check(std::move(passing), Instant{}, 1);
    std::optional<sc::FetchVerdict> verdict;
    Instant now{};
    while (!verdict) verdict = check.poll(now += 16ms, kNames);
    EXPECT_EQ(lines
                  .starting("Fetch self-check (KX-234) on llvmpipe (LLVM 17) (Mesa 24, Vulkan, llvmpipe): passed, 1 "
                            "runs at 1x and 4x (made on another thread in 25 ms; 0 ms on the frame thread in all; "
                            "each answer seen by a frame within 48 ms of its submit; 4 KB of GPU memory, let go of "
                            "now); framebuffer fetch stays on")
                  .size(),
              1u);
}

TEST(FetchSelfCheckVerdict, RunsOnTheLiveDevice) {
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->fetch_supported);
    auto runs = sc::device_fetch_runs(d, pennon_webgpu::TextureFormat::Rgba8Unorm, 4);
    ASSERT_TRUE(runs);
    // Time stands still for the check: a busy machine takes long, but only the answer counts here.
    sc::FetchCheck check(std::move(runs), Instant{}, 2);
    std::optional<sc::FetchVerdict> verdict;
    // Real time, apart from the check's clock that stands still, so a device that never answers
    // fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!verdict && std::chrono::steady_clock::now() < deadline) {
        verdict = check.poll(Instant{}, kNames);
        // Drives the device so that the read back can complete; skipped once the verdict is there.
        if (!verdict) d->device.poll(true, std::nullopt, 50'000'000ull);
        std::this_thread::yield();
    }
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->kind, sc::FetchVerdict::Kind::Passed) << verdict->reason;
    EXPECT_EQ(check.runs_done(), 2u);
    // The pass has to be applied first: it leaves the flag alone, while the failure after it sets
    // fetch_failed on the same device set.
    EXPECT_EQ(sc::apply_fetch_verdict(*d, *verdict), std::nullopt);
    EXPECT_FALSE(d->fetch_failed.load());
    // A failed check turns fetch off on the device set.
    EXPECT_EQ(sc::apply_fetch_verdict(*d, {sc::FetchVerdict::Kind::Failed, {}}), sc::FetchVerdict::kLetGo);
    EXPECT_TRUE(d->fetch_failed.load());
}

TEST(AdvancedBlendCheck, AnswersFromTheReadBackAndTheNoteTheyWrite) {
    using Kind = hy::advanced_note::Answer::Kind;
    const Instant start{};
    auto none = [] { return std::vector<std::string>{}; };
    auto miss = [] {
        return std::vector<std::string>{"Multiply drew [1, 2, 3, 4] where [5, 6, 7, 8] was expected (x)"};
    };
    // State 0 is no answer yet. The limit is inclusive: at 1900 ms the check still waits, at
    // exactly 2 s it gives up.
    EXPECT_FALSE(sc::advanced_answer(0, start, start + 1900ms, none));
    EXPECT_EQ(sc::advanced_answer(0, start, start + 2s, none)->kind, Kind::NoAnswer);
    EXPECT_EQ(sc::advanced_answer(1, start, start, none)->kind, Kind::Pass);
    const auto failed = sc::advanced_answer(1, start, start, miss);
    EXPECT_EQ(failed->kind, Kind::Failure);
    EXPECT_EQ(failed->message, "Multiply drew [1, 2, 3, 4] where [5, 6, 7, 8] was expected (x)");

    // Two runs without an answer: off for good.
    hy::testing::NoteFolder folder;
    hy::Advanced advanced;
    advanced.note = hy::advanced_note::Note("k");
    advanced.note_path = folder.note("gpu-advanced-blends");
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    // False means the blends aren't turned on. The first missing answer leaves the note at
    // Unchecked, so a later run may check again; the second one below makes it Failed.
    EXPECT_FALSE(sc::apply_advanced_answer(advanced, {Kind::NoAnswer, {}}, "PowerVR", "1.17"));
    EXPECT_EQ(hy::advanced_note::Note::read(advanced.note_path)->step, hy::advanced_note::Step::Unchecked);
    EXPECT_EQ(lines
                  .starting("Advanced blends (KX-153): off on PowerVR this run, their self-check got no answer in 2 s "
                            "(1 of 2; the 2th turns them off)")
                  .size(),
              1u);
    EXPECT_FALSE(sc::apply_advanced_answer(advanced, {Kind::NoAnswer, {}}, "PowerVR", "1.17"));
    // Read back from the file and not from the object in memory, since the file is what a later
    // run starts from.
    const auto note = hy::advanced_note::Note::read(advanced.note_path);
    EXPECT_EQ(note->step, hy::advanced_note::Step::Failed);
    EXPECT_EQ(note->why, "its self-check got no answer from the GPU 2 times");
}

TEST(AdvancedBlendCheck, OnADeviceWithoutTheEquationsItGetsNoAnswer) {
    // Lavapipe's Vulkan has no advanced blend equations: the check's objects
    // aren't made and its read-back fails at once, which counts as no answer.
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    hy::testing::NoteFolder folder;
    hy::Advanced advanced;
    advanced.note = hy::advanced_note::Note("lavapipe");
    advanced.note_path = folder.note("gpu-advanced-blends");
    const Instant start{};
    auto run = sc::start_advanced_check(d, advanced, start);
    // Checking is on disk before the answer is known, so a run that ends in the middle of the
    // check leaves that step behind.
    EXPECT_EQ(hy::advanced_note::Note::read(advanced.note_path)->step, hy::advanced_note::Step::Checking);
    EXPECT_TRUE(hy::advanced_checked_here(advanced.note_path));
    // Polled at the very instant of the start, so the 2 s limit can't be what gives this answer:
    // it comes from the failed read-back.
    const auto answer = sc::poll_advanced_check(run, start);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, hy::advanced_note::Answer::Kind::NoAnswer);
    EXPECT_FALSE(sc::apply_advanced_answer(advanced, *answer, "llvmpipe", "Mesa"));
    // A failed read-back counts towards the two allowed in the same way as a timeout.
    EXPECT_EQ(hy::advanced_note::Note::read(advanced.note_path)->timeouts, 1u);
}

TEST(UploadPictureCheck, CellsComparedWithTheCpusPicture) {
    using Kind = sc::UploadVerdict::Kind;
    // 144 cells whose first channel runs from 0 to 143, so no two are equal and the picture is far
    // from flat.
    const std::vector<sc::Cell> picture = [] {
        std::vector<sc::Cell> cells(144);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = {std::uint8_t(i), 100, 200};
        return cells;
    }();
    std::vector<sc::Cell> near = picture;
    // Cell 5 goes from 5 to 13 in one channel, a difference of exactly the 8 still taken as drawn.
    near[5][0] += 8;
    std::vector<sc::Cell> off_one = picture;
    off_one[7] = {0, 0, 0};
    const std::vector<sc::Cell> black(144, sc::Cell{0, 0, 0});
    // Flat but for one cell. A black texture then misses the picture in that cell alone, which is
    // put down to rounding and not to a failed upload.
    std::vector<sc::Cell> almost_flat_picture(144, sc::Cell{0, 0, 0});
    almost_flat_picture[3] = {50, 50, 50};
    struct Case {
        const char* what;
        std::vector<sc::Cell> texture;
        std::vector<sc::Cell> picture;
        // How the picture was uploaded, then what was already done about it. The last four rows
        // compare the same black texture with the same picture, so only these facts tell their
        // verdicts apart.
        sc::UploadFacts facts;
        Kind kind;
    } cases[] = {
        {"no read-back", {}, picture, {}, Kind::NoReadback},
        {"within 8", near, picture, {}, Kind::AsDrawn},
        {"not blank", off_one, picture, {}, Kind::NotBlank},
        {"one cell off a flat texture", black, almost_flat_picture, {}, Kind::Rounding},
        {"blank", black, picture, {"whole rectangles"}, Kind::ChangeUploads},
        {"blank, uploads safe already", black, picture, {"pieces", true}, Kind::LeftAlone},
        {"blank, set by the switch", black, picture, {"pieces", false, true}, Kind::LeftAlone},
        {"blank again", black, picture, {"bound anew", false, false, true}, Kind::StillBlank},
    };
    // The picture check logs under the presenter's name, not the hybrid's.
    pennon::testing::LogLines lines("pennon_render_gpu::presenter");
    for (const auto& c : cases) EXPECT_EQ(sc::judge_upload(c.texture, c.picture, c.facts).kind, c.kind) << c.what;
    EXPECT_EQ(lines
                  .starting("Picture check (KX-144): the target's texture differs from the CPU's picture in 1 of 144 "
                            "cells, but isn't blank (a cell [0, 0, 0] against [7, 100, 200])")
                  .size(),
              1u);
}

TEST(UploadPictureCheck, ATextureOnTheLiveDeviceAgainstTheCpusPicture) {
    namespace wgpu = pennon_webgpu;
    constexpr std::uint32_t W = 320, H = 180;
    std::vector<std::uint8_t> picture(W * H * 4);
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) {
            auto* px = &picture[(std::size_t{y} * W + x) * 4];
            // The first channel wraps at 256, so x = 300 gives 44; y stays below 180 and fits. The
            // gradient makes sure that a black texture can't pass for this picture.
            px[0] = static_cast<std::uint8_t>(x), px[1] = static_cast<std::uint8_t>(y), px[2] = 90, px[3] = 255;
        }
    }
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    auto probe = pennon_render_gpu::PictureProbe::try_new(*d);
    ASSERT_TRUE(probe);
    // TextureCopyDst is needed for write_texture. Without a copy-source usage the probe can't copy
    // from the texture directly and has to read it through a binding.
    auto texture = d->device.create_texture(
        {"picture", {W, H, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureBinding | wgpu::TextureCopyDst});
    // Uploads first and starts the probe after it, so that the reading sees this upload and not
    // the one before. Texture and probe are used again by the second call.
    auto look = [&](const std::vector<std::uint8_t>& uploaded, const sc::UploadFacts& facts) {
        d->queue.write_texture({texture, 0, {}}, uploaded, {0, W * 4, H}, {W, H, 1});
        probe->start(d->device, d->queue, texture);
        for (int i = 0; i < 1000; ++i) {
            if (auto verdict = sc::poll_upload_check(*probe, d->device, picture, W, H, facts)) return verdict->kind;
            pennon_render_gpu::waits::wait_on_gpu(*d, std::nullopt);
        }
        // The fatal macros return without a value, which a lambda returning a Kind can't do; so
        // the failure is added here and a kind returned after it.
        ADD_FAILURE() << "no reading";
        return sc::UploadVerdict::Kind::NoReadback;
    };
    EXPECT_EQ(look(picture, {"whole rectangles"}), sc::UploadVerdict::Kind::AsDrawn);
    // An upload that left the texture black.
    std::vector<std::uint8_t> black(W * H * 4, 0);
    // Sets alpha alone, so the texture is opaque black and differs from the picture only in its
    // colours.
    for (std::size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    EXPECT_EQ(look(black, {"whole rectangles"}), sc::UploadVerdict::Kind::ChangeUploads);
}

TEST(StartSlowerByRule, IntelIntegratedOnDx12StartsOnTheCpu) {
    pennon_webgpu::AdapterInfo intel;
    intel.name = "Intel(R) UHD Graphics";
    intel.vendor = 0x8086;
    intel.device_type = pennon_webgpu::DeviceType::IntegratedGpu;
    intel.backend = Api::Dx12;
    pennon::testing::LogLines lines("pennon_render_software::hybrid");

    hy::Router tight(Instant{}, {});
    tight.set_memory_tight(true);
    // With memory tight the GPU counts as slower at once, without a try. The session's one try
    // isn't spent by this: the roomy router below still gets it.
    EXPECT_EQ(sc::start_slower_by_rule(tight, intel, false, false).effect, sc::StartRule::Effect::TakenSlower);
    EXPECT_TRUE(tight.found_slower());
    EXPECT_EQ(sc::start_slower_by_rule(tight, intel, false, true).effect, sc::StartRule::Effect::None);  // held

    hy::Router roomy(Instant{}, {});
    const auto one_try = sc::start_slower_by_rule(roomy, intel, false, false);
    EXPECT_EQ(one_try.effect, sc::StartRule::Effect::OneTry);
    EXPECT_TRUE(one_try.stop_warm_up());
    EXPECT_EQ(roomy.try_state(), hy::TryState::Pending);
    EXPECT_EQ(lines
                  .starting("Router: frames start on the CPU on Intel(R) UHD Graphics (Dx12): Intel integrated with "
                            "DX12 (the N50 told 8 GB drew 4.5 fps on the router's tries, 12.0 on its CPU), one GPU "
                            "try a session; the try ends at its second frame over 1000 ms or 2x the CPU's, or at "
                            "once at one over 3 s, getting ready or not (KX-199)")
                  .size(),
              1u);
    // The one try is the session's.
    hy::Router second(Instant{}, {});
    // A fresh router gets nothing, so the spent try is remembered outside the router. For the same
    // reason roomy has to be the first in the process to take it.
    EXPECT_EQ(sc::start_slower_by_rule(second, intel, false, false).effect, sc::StartRule::Effect::None);

    // A device change to another GPU undoes it.
    auto other = intel;
    // Only the backend changes; the same Intel GPU on Vulkan falls outside the rule.
    other.backend = Api::Vulkan;
    // The third argument marks a device change. It takes the pending try back to Idle, and the
    // call after it, without a change, finds nothing left to undo.
    EXPECT_EQ(sc::start_slower_by_rule(roomy, other, true, false).effect, sc::StartRule::Effect::Undone);
    EXPECT_EQ(roomy.try_state(), hy::TryState::Idle);
    EXPECT_EQ(sc::start_slower_by_rule(roomy, other, false, false).effect, sc::StartRule::Effect::None);
}

}  // namespace

}  // namespace self_check_test
