/*
 * Takes a snapshot of the router's answers and hands it, with the frame's time, to the governor.
 * The snapshot holds only the facts of the side that frames are on; those of the other side keep
 * their defaults, which no_escape doesn't read.
 */
#include "render/software/hybrid/draw_scale/govern.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pennon_render_software::hybrid {

namespace {

using std::chrono::seconds;

bool younger_than(const std::optional<pennon_platform::Instant>& at, pennon_platform::Instant now,
                  pennon_platform::Duration age) {
    // A missing time and one later than now both answer false, so callers that want a missing time
    // to count as young must test for it themselves.
    return at && now >= *at && now - *at < age;
}

}  // namespace

EscapeFacts escape_facts(const Router& router, pennon_platform::Instant now, bool gpu_can_take) {
    EscapeFacts f;
    f.side = router.side();
    f.route_pinned = router.pin() != Route::Auto;
    const auto [credits, at] = router.credit_state();
    const double minutes = now >= at ? std::floor(std::chrono::duration<double>(now - at).count() / 60.0) : 0.0;
    // Only whole minutes add credits: 1 credit topped up 150 s ago gives 1 + 2 = 3. The sum stops
    // at 6, and a clock that went back adds nothing.
    f.credits = static_cast<std::uint32_t>(std::clamp(static_cast<double>(credits) + minutes, 0.0, 6.0));
    f.budget_ms = router.budget_ms();
    if (f.side == Side::Gpu) {
        f.gpu_only_recent = younger_than(router.gpu_only_seen(), now, seconds(30));
        f.hopeless_try_open = router.hopeless_try_open(now);
        f.gpu_figure = router.gpu_figure();
        f.cpu_for_gpu_frames = router.cpu_for_gpu_frames();
        f.cpu_figure = router.cpu_figure();
        f.fit_streak = router.fit_streak() > 0;
        f.window_frames = router.window_frames();
        f.window_fitting = router.window_fit();
        f.cpu_left_alike = router.cpu_left_alike();
        return f;
    }
    f.gpu_can_take = gpu_can_take;
    f.one_try_pending = router.try_state() == TryState::Pending;
    const auto& around = router.around();
    // The run's first frame under 20 s old, or loads in flight for under 60 s.
    const bool early = !around.first_frame || younger_than(around.first_frame, now, seconds(20));
    // Loads in flight with no known start count as fresh, just as a missing first frame counts as
    // early above.
    const bool loading =
        around.loads_in_flight != 0 && (!around.loads_began || younger_than(around.loads_began, now, seconds(60)));
    f.try_waits = early || loading;
    f.return_pending = router.return_requested();
    // The router is asked for its verdict only when the GPU can take frames; no_escape has already
    // answered by then when it can't.
    f.gpu_slower = gpu_can_take && router.gpu_slower(now).first;
    return f;
}

void govern(Governor& governor, ChangeBoard& board, const Router& router, Side side, pennon_platform::Instant now,
            bool gpu_can_take, float ms, bool weighed) {
    // A frame finished by the side that was just left would mix its time into the samples of the
    // new one.
    if (side != router.side() || !weighed) return;
    // The frame interval the router keeps is the governor's too.
    governor.set_budget_ms(router.budget_ms());
    // The budget has to be set first, because this call judges the frame against it.
    governor.govern(side, now, ms, no_escape(escape_facts(router, now, gpu_can_take)), board);
}

}  // namespace pennon_render_software::hybrid
