// The window's poll of young GPU work, turn by turn on a manual clock with a
// device set on the software Vulkan driver: while work submitted less than
// 250 ms ago is in flight and frames are sent from this thread, the loop
// wakes every 4 ms and polls the device once; never with a submit thread,
// never without a main player, and no more once the work is 250 ms old.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "desktop/player/hybrid_window_renderer.hpp"
#include "desktop/window/core_player.hpp"
#include "desktop/window/schedule.hpp"
#include "render/gpu/device/young_work.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"

namespace pennon_window::gpu_poll_test {
namespace {

using namespace std::chrono_literals;

class QuietSurface final : public WindowSurface {
public:
    void request_redraw() override {}
    bool present(bool) override { return true; }
};

std::uint64_t ring_notes() { return pennon_render_gpu::waits::waits_record().next.load(); }

// A movie at 1 fps that never asks for a picture, drawing on a GPU device
// from the main thread.
class GpuPlayer final : public PacedPlayer {
public:
    explicit GpuPlayer(pennon_render_gpu::Descriptors& device) : device_(device) {}
    void tick(double dt) override { acc_ = std::fmod(acc_ + dt, 1000.0); }
    double frame_rate() const override { return 1; }
    double accumulated_ms() const override { return acc_; }
    bool needs_render() const override { return false; }
    bool frame_drawn() const override { return true; }
    bool wants_in_between() const override { return false; }
    void render_at(double) override {}
    void set_hints(std::optional<double>, std::optional<double>) override {}
    std::uint32_t frames_last_tick() const override { return 0; }
    void add_screen_hold(double) override {}
    void mouse_move(double, double) override {}
    void memory_turn(MemoryTurn) override {}
    std::uint64_t pictures_drawn() const override { return 0; }
    bool poll_young_gpu_work() override { return pennon_render_gpu::waits::poll_young_work(device_); }

private:
    pennon_render_gpu::Descriptors& device_;
    double acc_ = 0;
};

// Submissions the GPU never finishes here: noted beyond the queue's own, a
// poll never finds them done.
pennon_webgpu::SubmissionIndex unfinished_index = pennon_webgpu::SubmissionIndex{1} << 40;
void submit_unfinished(pennon_render_gpu::Descriptors& d) {
    d.submissions->note(++unfinished_index, pennon_platform::now());
}

// Turns of the loop until `until`, the clock jumping to the schedule's next
// deadline; the times of the turns that polled the device.
std::vector<Duration> turns_polling(pennon_platform::ManualClock& clock, WindowSchedule& s, Instant from,
                                    Instant until) {
    std::vector<Duration> polls;
    for (int turns = 0; clock.now() < until; ++turns) {
        EXPECT_LT(turns, 100'000) << "the loop spins";
        if (turns >= 100'000) break;
        const std::uint64_t notes = ring_notes();
        s.about_to_wait();
        if (ring_notes() != notes) polls.push_back(clock.now() - from);
        const auto next = s.next_wake();
        EXPECT_TRUE(next) << "a running movie always has a deadline";
        if (!next) break;
        EXPECT_GT(*next, clock.now()) << "a deadline in the past would spin";
        clock.advance_to(std::min(*next, until));
    }
    return polls;
}

std::vector<Duration> every_4_ms_under_250() {
    std::vector<Duration> at;
    for (Duration t = 0ms; t < 250ms; t += 4ms) at.push_back(t);
    return at;
}

TEST(GpuPoll, EveryFourMillisecondsWhileYoungWorkIsInFlightThenNoMore) {
    pennon_platform::ManualClock clock;
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    ASSERT_FALSE(d->submit_thread);
    QuietSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });
    GpuPlayer player(*d);
    s.players = {&player};
    s.pacing.movie_start.kind = StartKind::Started;

    // Nothing submitted: no poll and no wake-up for the GPU.
    s.about_to_wait();
    EXPECT_FALSE(s.gpu_poll_at);

    const Instant t0 = clock.now();
    submit_unfinished(*d);
    EXPECT_EQ(turns_polling(clock, s, t0, t0 + 900ms), every_4_ms_under_250());
    EXPECT_FALSE(s.gpu_poll_at) << "250 ms old: the loop sleeps until the movie's next frame";

    // Work submitted in a later turn starts the polls again.
    clock.advance_to(t0 + 1s);
    const Instant t1 = clock.now();
    submit_unfinished(*d);
    EXPECT_EQ(turns_polling(clock, s, t1, t1 + 900ms), every_4_ms_under_250());
}

TEST(GpuPoll, NeverThroughASubmitThreadNorWithoutAMainPlayer) {
    pennon_platform::ManualClock clock;
    pennon_render_gpu::Descriptors::Options threaded;
    threaded.submit_thread = true;
    auto with_thread = pennon_render_gpu::testing::open_descriptors(threaded);
    ASSERT_TRUE(with_thread);
    ASSERT_TRUE(with_thread->submit_thread);
    QuietSurface surface;
    {
        WindowSchedule s(surface, [] { return std::nullopt; });
        GpuPlayer player(*with_thread);
        s.players = {&player};
        s.pacing.movie_start.kind = StartKind::Started;
        clock.advance(1ms);  // the first tick, which plans the movie's next frame
        const Instant t0 = clock.now();
        submit_unfinished(*with_thread);
        ASSERT_TRUE(pennon_render_gpu::waits::young_work_pending(*with_thread));
        EXPECT_TRUE(turns_polling(clock, s, t0, t0 + 500ms).empty());
        EXPECT_FALSE(s.gpu_poll_at);
    }
    {
        auto d = pennon_render_gpu::testing::open_descriptors();
        ASSERT_TRUE(d);
        WindowSchedule s(surface, [] { return std::nullopt; });
        submit_unfinished(*d);
        const std::uint64_t notes = ring_notes();
        s.about_to_wait();
        EXPECT_FALSE(s.gpu_poll_at);
        EXPECT_EQ(ring_notes(), notes);
    }
}

// A core player reaches its device only through its hybrid renderer's GPU
// side (lavapipe described as an integrated GPU, so frames may go there):
// none while frames are on the CPU, one poll once the side draws them.
TEST(GpuPoll, ACorePlayerPollsThroughItsHybridsGpuSide) {
    namespace hy = pennon_render_software::hybrid;
    auto d = hy::testing::open_integrated();
    ASSERT_TRUE(d);
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(32, 32, std::nullopt);
    backend->attach_device(d);
    backend->set_picture_hook([](auto, auto, auto, auto) {});
    hy::HybridRenderBackend& hybrid = *backend;
    const auto window = pennon_player::window_renderer_of(hybrid);
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(backend));
    auto player = CorePlayer::from_shared(builder.build(), &hybrid.cpu(), MovieInfo{32, 32, 30}, window.get());

    auto young_submission = [&] {
        d->queue.submit({});
        ASSERT_TRUE(pennon_render_gpu::waits::young_work_pending(*d));
    };
    young_submission();
    std::uint64_t before = ring_notes();
    EXPECT_FALSE(player->poll_young_gpu_work());
    EXPECT_EQ(ring_notes(), before) << "frames on the CPU: no poll";

    hybrid.set_side_for_test(hy::Side::Gpu);
    hybrid.submit_frame(swf::Color{255, 255, 255, 255}, {}, {});
    hybrid.finish_frame_in_flight();
    hybrid.show_drawn();
    ASSERT_TRUE(hybrid.inspect().drew_on_gpu);
    ASSERT_NE(hybrid.gpu_side(), nullptr);
    ASSERT_TRUE(pennon_render_gpu::waits::wait_on_gpu(*d, std::nullopt));
    young_submission();
    before = ring_notes();
    (void)player->poll_young_gpu_work();
    EXPECT_EQ(ring_notes(), before + 1) << "one poll, noted";
    ASSERT_TRUE(pennon_render_gpu::waits::wait_on_gpu(*d, std::nullopt));
    before = ring_notes();
    EXPECT_FALSE(player->poll_young_gpu_work()) << "everything done";
    EXPECT_EQ(ring_notes(), before);
}

}  // namespace
}  // namespace pennon_window::gpu_poll_test
