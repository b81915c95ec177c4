#pragma once
// The stage's own settings and view: what the host's stage operations, the
// builder and root movie installation change, and the view matrices that
// follow from them. The stage display object (with its children and script
// objects) builds on this record; until it exists the record stands alone in
// the root.
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/matrix.hpp"
#include "render/view_types.hpp"

namespace pennon_render {
class RenderBackend;
}

namespace pennon_core {

using pennon_render::StageQuality;
using pennon_render::ViewportSize;

enum class StageScaleMode : std::uint8_t { ExactFit = 0, NoBorder = 1, NoScale = 2, ShowAll = 3 };

struct StageAlign {
    static constexpr std::uint8_t TOP = 1, BOTTOM = 2, LEFT = 4, RIGHT = 8;
    std::uint8_t bits = 0;  // none: centred
    bool has(std::uint8_t flag) const { return (bits & flag) != 0; }
    bool operator==(const StageAlign&) const = default;
};

enum class StageDisplayState : std::uint8_t { FullScreen = 0, FullScreenInteractive = 1, Normal = 2 };

// When bars are drawn around a ShowAll movie.
enum class Letterbox : std::uint8_t { Off, Fullscreen, On };
// The host's command-line word and help text.
std::string_view letterbox_name(Letterbox v);
std::string_view letterbox_help(Letterbox v);
std::optional<Letterbox> letterbox_from_name(std::string_view name);

// The marker of a rectangle that holds nothing.
inline constexpr swf::Rectangle<swf::Twips> kInvalidTwipsRect{swf::Twips{INT32_MAX}, swf::Twips{INT32_MAX},
                                                              swf::Twips{INT32_MAX}, swf::Twips{INT32_MAX}};

struct StageSettings {
    // The root movie's own size and the top-left corner of its frame.
    std::uint32_t movie_width = 0, movie_height = 0;
    swf::Twips frame_x_min{}, frame_y_min{};
    bool movie_is_action_script_3 = false;
    // What scripts read as stageWidth and stageHeight.
    std::uint32_t stage_width = 0, stage_height = 0;

    StageQuality quality = StageQuality::High;
    bool best_or_finer = false;
    Letterbox letterbox = Letterbox::Fullscreen;
    // The bars drawn where a letterboxed movie leaves the viewport empty.
    swf::Color letterbox_color{0, 0, 0, 255};
    StageScaleMode scale_mode = StageScaleMode::ShowAll;
    bool forced_scale_mode = false;
    StageAlign align;
    bool forced_align = false;
    StageDisplayState display_state = StageDisplayState::Normal;
    bool allow_fullscreen = true;
    std::uint8_t window_mode = 0;  // 2: transparent

    pennon_render::Matrix view_matrix;      // movie space to device pixels
    pennon_render::Matrix viewport_matrix;  // stage space to device pixels
    swf::Rectangle<swf::Twips> view_bounds = kInvalidTwipsRect;

    bool is_fullscreen() const { return display_state != StageDisplayState::Normal; }
    bool is_letterboxed() const;

    // Stage size, both matrices and the view bounds for the renderer's
    // viewport; tells the renderer the stage scale. True when the stage size
    // changed in NoScale, where scripts are told of the resize.
    bool build_matrices(pennon_render::RenderBackend& renderer);
};

}  // namespace pennon_core
