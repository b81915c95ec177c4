#pragma once
// The arithmetic of kept caches: how far a turn or scale change moves a
// cache's contents, the matrix a kept texture is drawn with, which filters
// let a cache scroll, and the two cache settings.
#include <optional>
#include <utility>
#include <vector>

#include "render/filters.hpp"
#include "render/matrix.hpp"

namespace pennon_render_display {

// The 2x2 part of a drawing matrix.
struct Turn {
    float a = 1, b = 0, c = 0, d = 1;
    friend bool operator==(const Turn&, const Turn&) = default;
};

// Going from `old` to `now` moves no point of a width x height pixel box by
// more than `slack` pixels on either axis. False for slack 0 and for an old
// matrix that can't be inverted.
bool turn_within_slack(const Turn& old, const Turn& now, double width, double height, double slack);

// The matrix a texture drawn under `kept` (none: drawn unscaled) is drawn with
// now that the object's matrix is `now`, the texture's top-left lying
// (ox, oy) twips from the object's origin; and whether it was corrected for a
// kept turn. Sums are taken in 64 bits and saturate: a far-off object never
// wraps onto the screen.
std::pair<pennon_render::Matrix, bool> cached_bitmap_matrix(const pennon_render::Matrix& now,
                                                            const std::optional<pennon_render::Matrix>& kept,
                                                            std::int32_t ox, std::int32_t oy);

// Every filter's output over a region moves with the region (no downscaled
// blur), so a cache carrying them may be scrolled.
bool filters_scroll(const std::vector<pennon_render::Filter>& filters);

// Old versions (up to 12): the object's cache, grown by its filters, is within
// the version's bitmap size limits (s: memory saving, c: cache scale).
bool old_swf_clips(std::uint8_t version, const swf::Rectangle<swf::Twips>& bounds,
                   const std::vector<pennon_render::Filter>& filters, float view_scale_x, float view_scale_y, float s,
                   float c);
// Old versions: the region a clipped cache keeps of the object's rectangle
// `full` when the screen needs `needed`; none when the whole object fits.
std::optional<swf::Rectangle<swf::Twips>> old_clip_widened(const swf::Rectangle<swf::Twips>& full,
                                                           const swf::Rectangle<swf::Twips>& needed);

// SWF 13 and later, inside a context that clips to `view`: the part of the
// object's rectangle `full` a cache keeps (the view grown by the filters'
// reach and the fraction `k` of its size, cut to the object), and the part
// the view grown by that fraction alone covers; none when either rectangle is
// invalid or clipping would save too little (the kept part covering 80 % or
// more of the object).
struct NestedClip {
    swf::Rectangle<swf::Twips> clip;
    swf::Rectangle<swf::Twips> keep;
    // The fraction grew the view on an axis.
    bool widened = false;
};
std::optional<NestedClip> nested_clip(const swf::Rectangle<swf::Twips>& full, const swf::Rectangle<swf::Twips>& view,
                                      double reach_x, double reach_y, double k);

// The settings, read once per process (the first read logs the value in force).
double cache_clip();
double cache_slack();
// Their parsing: the default for none or text that is not a number, clamped
// to the range, not-a-number counting as 0.
double parse_cache_clip(const char* value);
double parse_cache_slack(const char* value);

// Round half to even, saturated into 32 bits, NaN as 0.
std::int32_t round_even_saturating(double v);
// A 64-bit sum saturated into 32 bits.
std::int32_t add_saturating(std::int64_t a, std::int64_t b, std::int64_t c = 0);

}  // namespace pennon_render_display
