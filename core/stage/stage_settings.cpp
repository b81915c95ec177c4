/*
 * Works out the stage size, the viewport and view matrices and the visible bounds from the movie's
 * size, the scale mode, the alignment and the renderer's viewport, and turns letterbox values into
 * words and back. The steps of build_matrices depend on each other in order: stage size, scale,
 * margins, matrices, bounds. They are computed in doubles and clamped on the way to integers, so a
 * division by zero ends in a defined value.
 */
#include "core/stage/stage_settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/backend.hpp"
#include "swf/value_types.hpp"

namespace pennon_core {
namespace {

std::uint32_t clamp_u32(double v) {
    // Casting a double that doesn't fit the integer type is undefined, so the ends are cut off
    // first: -3.5 gives 0 and 5e9 gives 4294967295. NaN needs its own test because comparisons
    // with it are false.
    if (std::isnan(v) || v <= 0) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

// Truncated, clamped to the signed 32-bit range, NaN as 0.
std::int32_t clamp_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::string_view letterbox_name(Letterbox v) {
    switch (v) {
        case Letterbox::Off: return "off";
        case Letterbox::Fullscreen: return "fullscreen";
        case Letterbox::On: return "on";
    }
    return "";
}

std::string_view letterbox_help(Letterbox v) {
    switch (v) {
        case Letterbox::Off: return "The content will never be letterboxed";
        case Letterbox::Fullscreen: return "The content will only be letterboxed if the content is running fullscreen";
        case Letterbox::On: return "The content will always be letterboxed";
    }
    return "";
}

std::optional<Letterbox> letterbox_from_name(std::string_view name) {
    // The words come from letterbox_name and must match exactly, so "On" finds nothing. A new
    // enumerator has to be added to this list as well.
    for (Letterbox v : {Letterbox::Off, Letterbox::Fullscreen, Letterbox::On})
        if (letterbox_name(v) == name) return v;
    return std::nullopt;
}

bool StageSettings::is_letterboxed() const {
    // With the default settings this is true only while the stage is fullscreen.
    return scale_mode == StageScaleMode::ShowAll && align.bits == 0 && window_mode != 2 &&
           (letterbox == Letterbox::On || (letterbox == Letterbox::Fullscreen && is_fullscreen()));
}

bool StageSettings::build_matrices(pennon_render::RenderBackend& renderer) {
    const std::uint32_t old_width = stage_width, old_height = stage_height;
    const ViewportSize viewport = renderer.viewport_dimensions();
    const double vw = viewport.width, vh = viewport.height, f = viewport.scale_factor;
    const double mw = movie_width, mh = movie_height;

    if (scale_mode == StageScaleMode::NoScale) {
        // A viewport 1500 pixels wide with a scale factor of 2 gives a stage width of 750.
        stage_width = clamp_u32(std::round(vw / f));
        stage_height = clamp_u32(std::round(vh / f));
    } else {
        stage_width = movie_width;
        stage_height = movie_height;
    }
    const bool size_changed = stage_width != old_width || stage_height != old_height;

    double sx = 0, sy = 0;
    switch (scale_mode) {
        case StageScaleMode::ExactFit:
            sx = vw / mw;
            sy = vh / mh;
            break;
        // Takes the larger scale, so the movie fills the viewport and may overflow it. A 400x300
        // movie in 800x400 has ratios 1.33 and 2, so the scale is 800/400 = 2 and the picture is
        // 600 high.
        case StageScaleMode::NoBorder: sx = sy = mw / mh > vw / vh ? vh / mh : vw / mw; break;
        case StageScaleMode::NoScale: sx = sy = f; break;
        // Takes the smaller scale, so the whole movie fits: the same sizes give 400/300 = 1.33.
        case StageScaleMode::ShowAll: sx = sy = vw / vh > mw / mh ? vh / mh : vw / mw; break;
    }

    // The room left over, negative where the movie overflows. In the NoBorder example my is 400 -
    // 600 = -200, and centring moves the picture up by 100.
    const double mx = vw - mw * sx, my = vh - mh * sy;
    // LEFT wins if RIGHT is set too, as TOP does over BOTTOM.
    const double tx = align.has(StageAlign::LEFT) ? 0 : align.has(StageAlign::RIGHT) ? mx : mx / 2;
    const double ty = align.has(StageAlign::TOP) ? 0 : align.has(StageAlign::BOTTOM) ? my : my / 2;

    viewport_matrix = pennon_render::Matrix{static_cast<float>(sx),
                                            0.0f,
                                            0.0f,
                                            static_cast<float>(sy),
                                            swf::Twips{clamp_i32(tx * swf::Twips::kTwipsPerPixel)},
                                            swf::Twips{clamp_i32(ty * swf::Twips::kTwipsPerPixel)}};
    // The smaller scale; a NaN one is left out.
    double scale = std::isnan(sx) ? sy : std::isnan(sy) ? sx : std::min(sx, sy);
    renderer.set_stage_scale(scale);

    pennon_render::Matrix to_origin;
    to_origin.tx = swf::Twips{-frame_x_min.value};
    to_origin.ty = swf::Twips{-frame_y_min.value};
    // The right-hand matrix applies first: the frame's corner moves to the origin, and then the
    // stage is scaled and placed.
    view_matrix = viewport_matrix * to_origin;

    swf::Rectangle<swf::Twips> bounds;
    if (is_letterboxed()) {
        bounds = {swf::Twips{0}, swf::Twips{clamp_i32(mw * swf::Twips::kTwipsPerPixel)}, swf::Twips{0},
                  swf::Twips{clamp_i32(mh * swf::Twips::kTwipsPerPixel)}};
    } else {
        // The viewport's edges taken back into stage units. For 400x300 shown whole in 800x400, tx
        // is 133.3 and the scale 1.333, so x runs from -100 to 500.
        bounds = {swf::Twips{clamp_i32(-tx / sx * swf::Twips::kTwipsPerPixel)},
                  swf::Twips{clamp_i32(((mx - tx) / sx + mw) * swf::Twips::kTwipsPerPixel)},
                  swf::Twips{clamp_i32(-ty / sy * swf::Twips::kTwipsPerPixel)},
                  swf::Twips{clamp_i32(((my - ty) / sy + mh) * swf::Twips::kTwipsPerPixel)}};
    }
    // Shifting the marker would make it look like an ordinary rectangle, so it is passed on whole.
    if (bounds.x_min.value == kInvalidTwipsRect.x_min.value) {
        view_bounds = kInvalidTwipsRect;
    } else {
        auto shift = [](swf::Twips a, swf::Twips b) {
            // Added as doubles, which hold the sum of two 32-bit values exactly; an integer sum
            // could overflow before the clamp.
            return swf::Twips{clamp_i32(static_cast<double>(a.value) + b.value)};
        };
        view_bounds = {shift(bounds.x_min, frame_x_min), shift(bounds.x_max, frame_x_min),
                       shift(bounds.y_min, frame_y_min), shift(bounds.y_max, frame_y_min)};
    }
    return scale_mode == StageScaleMode::NoScale && size_changed;
}

}  // namespace pennon_core
