#pragma once
// Internal: the render entry's state kept in the player between pictures, and
// its frame-skip test.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"
#include "render/backend.hpp"

namespace pennon_core {

struct StageSettings;

// What the last picture handed over looked like; quality 255 marks it invalid.
struct PictureSignature {
    static constexpr std::uint8_t kInvalid = 255;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale_factor = 0.0;
    std::uint64_t texture_changes = 0;
    swf::Color clear{0, 0, 0, 0};
    std::uint8_t quality = kInvalid;

    bool valid() const { return quality != kInvalid; }
};

// The signature lets a render be skipped (the renderer still decides on the
// commands): valid, no cache pictures, a counted and unchanged texture-change
// count, and the same clear colour, viewport and quality.
bool signature_allows_skip(const PictureSignature& last, const PictureSignature& now, bool has_cache_draws);

struct PlayerRenderState {
    std::uint64_t renders = 0;
    std::uint64_t skipped_frames = 0;
    std::uint32_t render_number = 0;
    PictureSignature last_picture;
    std::uint32_t time_second = 0;
    std::optional<pennon_platform::Instant> periodic_release_at;
    double periodic_release_clock = 0.0;
    std::uint32_t periodic_release_number = 0;
    // Meshes and textures the release passes let go, for reports and tests.
    std::uint64_t released = 0;
    // Room joins: since when loads have run without a break, and the scene
    // watch's count of scene changes as the last render saw it.
    std::optional<pennon_platform::Instant> join_since;
    std::uint32_t seen_scene_changes = 0;
};

// The bars around a letterboxed movie, in the stage's letterbox colour.
void draw_letterbox(pennon_render::CommandList& commands, const StageSettings& stage,
                    pennon_render::ViewportSize viewport);

// The render's time in ms: the script clock's whole milliseconds (NaN and
// negative give 0) or the time since the player's start, kept to 32 bits.
std::uint32_t render_time_ms(std::optional<double> script_clock, pennon_platform::Instant start,
                             pennon_platform::Instant now);

}  // namespace pennon_core
