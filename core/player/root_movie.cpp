/*
 * Turns a loaded movie into the player's root: checks that its script machine can run, completes
 * its parameters, moves it into the arena, then derives the stage size, root clip and script
 * object from it. The small helpers convert twips and build the values that scripts read. Later
 * steps read what earlier ones stored in the shared root, so their order matters.
 */
#include "core/player/root_movie.hpp"

#include "core/avm2/api_version.hpp"

#include <cmath>
#include <cstdint>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/backend/ui.hpp"
#include "core/common/swf_movie.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/stage/stage_view.hpp"
#include "swf/value_types.hpp"

namespace pennon_core {
namespace {

// The shortest decimal form: 550, 400.5.
std::string pixels(std::int64_t twips) {
    // Divides as double to keep fractions: 8010 twips give 400.5, where movie_size gives 400.
    return fmt::format("{}", static_cast<double>(twips) / swf::Twips::kTwipsPerPixel);
}

// Whole pixels, clamped to 0 ... 2^32 - 1.
std::uint32_t movie_size(std::int64_t twips) {
    // An inverted or empty rectangle has no size; without this a negative value would wrap to a
    // huge unsigned one.
    if (twips <= 0) return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(twips / swf::Twips::kTwipsPerPixel, 4294967295));
}

}  // namespace

avm2::ApiVersion root_api_version(std::uint8_t v, PlayerRuntime runtime) {
    return avm2::swf_api_version(v, runtime == PlayerRuntime::Air);
}

std::string version_string(PlayerPlatform platform, std::uint8_t player_version) {
    const char* word = platform == PlayerPlatform::Windows ? "WIN"
                       : platform == PlayerPlatform::MacOs ? "MAC"
                       : platform == PlayerPlatform::Linux ? "LNX"
                                                           : "";
    return fmt::format("{} {},0,0,0", word, player_version);
}

void define_root_variables(UpdateContext& ctx, pennon_gc::GcErased object) {
    // Reads the installed root movie, so root_movie must be set before this is called.
    for (const auto& [name, value] : ctx.root.root_movie->parameters) ctx.avm1.define_value(ctx, object, name, value);
    ctx.avm1.define_value(ctx, object, "$version", version_string(ctx.settings.platform, ctx.player_version));
}

std::expected<void, pennon::Error> UpdateContext::set_root_movie(pennon_common::tag_utils::SwfMovieData movie) {
    const bool as3 = movie.is_action_script_3();
    // Refusal comes before the root, stage or frame rate is assigned, which is what leaves the old
    // movie in place.
    if (as3 && !avm2.set_up_globals(*this)) {
        return std::unexpected(pennon::Error(
            fmt::format("\"{}\" is an ActionScript 3 movie, and this player can't run ActionScript 3 yet", movie.url)));
    }
    // Must precede the move into the arena below, since define_root_variables reads the parameters
    // from the installed movie.
    for (const auto& var : settings.flash_vars) movie.parameters.push_back(var);

    const auto& header = movie.header.header;
    // The header's rate is unsigned 8.8 fixed point.
    if (!forced_frame_rate) frame_rate = static_cast<std::uint16_t>(header.frame_rate.raw) / 256.0;
    const auto& r = header.stage_size;
    // Widened to 64 bits before subtracting, as the difference of two 32-bit edges can overflow 32
    // bits.
    const std::int64_t width = std::int64_t{r.x_max.value} - r.x_min.value;
    const std::int64_t height = std::int64_t{r.y_max.value} - r.y_min.value;
    PENNON_INFO("pennon_core::player", "Loaded SWF version {}, resolution {}x{} @ {} FPS", header.version,
                pixels(width), pixels(height), frame_rate);

    root.root_movie = pennon_common::tag_utils::SwfMovie::make(mc, std::move(movie));
    root.instance_counter = 0;
    const auto& installed = *root.root_movie;

    // An ActionScript 1/2 root leaves the stored API version as it was.
    if (as3) root.root_api_version = root_api_version(installed.version(), settings.player_runtime);

    StageSettings& stage = root.stage_settings;
    stage.movie_width = movie_size(width);
    stage.movie_height = movie_size(height);
    stage.frame_x_min = r.x_min;
    stage.frame_y_min = r.y_min;
    stage.movie_is_action_script_3 = as3;

    ui.set_mouse_visible(true);

    // The clip of the root movie at level 0. Its LoaderInfo objects, and the
    // stage's, are the AS3 machine's to make with its display objects.
    auto clip = pennon_gc::Gc<RootClip>::make(mc);
    {
        RootClip& c = clip.write(mc);
        c.movie = root.root_movie;
        c.name = as3 ? "root1" : "";
    }
    if (as3) {
        // When no object comes back the clip is still installed, with avm2_object empty.
        if (auto object = avm2.construct_script_object(*this, clip.erase())) clip.write(mc).avm2_object = *object;
    } else {
        auto object = avm1.construct_script_object(*this, clip.erase());
        // The object is stored on the clip before its variables are defined.
        clip.write(mc).avm1_object = object;
        define_root_variables(*this, object);
    }
    root.root_clip = clip;
    // Needs the movie size and frame origin stored above.
    build_stage_matrices(*this);
    // Told even when the rate is forced; frame_rate then still holds the forced value.
    audio.set_frame_rate(frame_rate);
    // The player's own objects and the script machine's globals stay: the
    // first cycle's debt counts from here, not from the arena's making.
    mc.core().count_start_up_as_survivors();
    return {};
}

}  // namespace pennon_core
