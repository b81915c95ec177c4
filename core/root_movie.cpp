/*
 * Makes a loaded movie the player's root: script support is settled first, then the header
 * supplies the frame rate and the logged stage size, and last the movie is moved into the root.
 */
#include <cmath>
#include <cstdint>

#include "base/log.hpp"
#include "core/backend/ui.hpp"
#include "core/common/swf_movie.hpp"
#include "core/gc_root.hpp"
#include "core/script_seams.hpp"
#include "core/update_context.hpp"

namespace pennon_core {
namespace {

// The shortest decimal form: 550, 400.5.
std::string pixels(std::int64_t twips) { return fmt::format("{}", static_cast<double>(twips) / 20.0); }

}  // namespace

std::expected<void, pennon::Error> UpdateContext::set_root_movie(pennon_common::tag_utils::SwfMovieData movie) {
    // A refusal returns before this function changes the frame rate, root movie or cursor.
    if (movie.is_action_script_3() && !avm2.set_up_globals(*this)) {
        return std::unexpected(pennon::Error(
            fmt::format("\"{}\" is an ActionScript 3 movie, and this player can't run ActionScript 3 yet", movie.url)));
    }
    // This reference and r point into movie, so their reads must come before the std::move below.
    const auto& header = movie.header.header;
    // The header's rate is unsigned 8.8 fixed point.
    if (!forced_frame_rate) frame_rate = static_cast<std::uint16_t>(header.frame_rate.raw) / 256.0;
    const auto& r = header.stage_size;
    // Widening to 64 bits first keeps extreme bounds from overflowing the subtraction.
    PENNON_INFO("pennon_core::player", "Loaded SWF version {}, resolution {}x{} @ {} FPS", header.version,
                pixels(std::int64_t{r.x_max.value} - r.x_min.value),
                pixels(std::int64_t{r.y_max.value} - r.y_min.value), frame_rate);
    root.root_movie = pennon_common::tag_utils::SwfMovie::make(mc, std::move(movie));
    ui.set_mouse_visible(true);
    return {};
}

}  // namespace pennon_core
