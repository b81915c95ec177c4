// Load stretches: frames drawn on the GPU side while content loads are not
// weighed, for a bounded share of the time.
#include "base/log.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"

namespace pennon_render_software::hybrid {

void Router::open_load_stretch(Instant now, std::size_t loads) {
    stretch_.since = now;
    stretch_.over_since.reset();
    stretch_.max_loads = loads;
    // The opening frame is counted here, so count_stretch_frame is for the frames after it.
    stretch_.frames = 1;
}

void Router::count_stretch_frame(std::size_t loads) {
    if (!stretch_.since) return;
    ++stretch_.frames;
    stretch_.max_loads = std::max(stretch_.max_loads, loads);
}

void Router::end_load_stretch(Instant now, std::string_view why, bool loud) {
    // Does nothing without an open stretch, so watch_loads can call it on each frame without
    // checking first.
    if (!stretch_.since) return;
    const Instant since = *std::exchange(stretch_.since, std::nullopt);
    // Slow time from before the stretch must not run on across frames that weren't weighed.
    gpu_.slow_since.reset();
    const float length = static_cast<float>(router_seconds(since, now));
    // The first stretch is told at Info and later ones at Debug, unless the caller asks for loud.
    const auto level = (loud || !stretch_told_) ? pennon::log::Level::Info : pennon::log::Level::Debug;
    stretch_told_ = true;
    PENNON_LOG_AT(level, kRouterLogTarget,
                  "Router: {} frames over {} s weren't weighed on the GPU side, drawn as content loaded ({} loads in "
                  "flight at most): {} (KX-131)",
                  stretch_.frames, length, stretch_.max_loads, why);
}

}  // namespace pennon_render_software::hybrid
