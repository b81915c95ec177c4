// The cache path of the render pipeline: the cache measured, scaled down under
// memory saving, clipped to the screen and sized within the SWF version's
// limits; kept, or recorded and given a texture; then its texture drawn under
// the object's mask and scroll rectangle.
#include "core/render_display/cache_path.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include "base/log.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/render_display/cache_admission.hpp"
#include "core/render_display/cache_math.hpp"
#include "core/render_display/cache_sharing.hpp"
#include "core/render_display/cache_textures.hpp"
#include "core/render_display/library_caches.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/render_display/render_bounds.hpp"
#include "core/render_display/render_object.hpp"
#include "swf/value_types.hpp"
#include "wstr/utf8.hpp"

namespace pennon_render_display {

using pennon_display::BitmapCache;
using pennon_display::DisplayObject;
using pennon_render::Matrix;

namespace {

// The log target shared by the redraw, hairline and scroll messages; log_redraw and
// redraw_for_hairlines test whether it is enabled at debug level before they build their text.
constexpr const char* kRedrawTarget = "cache_redraw";
constexpr double kLarge = 262144.0;

// Set by the first refusal in admit, so the memory ceiling is reported once for the whole process
// however many caches are refused.
std::atomic<bool> g_refused_note{false};

// Twips to whole pixels, rounded towards minus infinity; with ceil20 it gives the pixel grid
// around an extent. From -1 to 21 twips that is pixels -1 to 2, where a plain integer division
// would lose a pixel on both sides.
double floor20(std::int64_t t) { return std::floor(static_cast<double>(t) / swf::Twips::kTwipsPerPixel); }
double ceil20(std::int64_t t) { return std::ceil(static_cast<double>(t) / swf::Twips::kTwipsPerPixel); }
// Widened before subtracting: the difference of two 32-bit edges can need 33 bits, as when a
// rectangle spans the whole twips range.
std::int64_t width_of(const Rect& r) { return std::int64_t{r.x_max.get()} - r.x_min.get(); }
std::int64_t height_of(const Rect& r) { return std::int64_t{r.y_max.get()} - r.y_min.get(); }

// The clamp comes before the cast because casting an out-of-range double to an integer is
// undefined. NaN passes through a clamp unchanged, so it is turned into 0 first.
std::int32_t sat32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Rectangles that merely touch give a valid result of zero width or height, while separate ones
// give the invalid rectangle. Callers therefore test the result with is_empty, which covers both.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{swf::Twips{std::max(a.x_min.get(), b.x_min.get())}, swf::Twips{std::min(a.x_max.get(), b.x_max.get())},
           swf::Twips{std::max(a.y_min.get(), b.y_min.get())}, swf::Twips{std::min(a.y_max.get(), b.y_max.get())}};
    if (r.x_min.get() > r.x_max.get() || r.y_min.get() > r.y_max.get()) return pennon_display::invalid_rect();
    return r;
}

// Wider than the validity test: a valid rectangle without width or height is empty too, since
// there is nothing in it to cache.
bool is_empty(const Rect& r) {
    return !pennon_display::is_valid(r) || r.x_max.get() <= r.x_min.get() || r.y_max.get() <= r.y_min.get();
}

// One such filter changes several later choices: the size is aligned to the pixel grid, the
// texture is made at its exact size, the context clip test is skipped, as is the screen test below
// SWF 13, and the cache is not scrolled.
bool unbounded(const pennon_render::Filter& f) {
    return std::holds_alternative<swf::types::ConvolutionFilter>(f.value) ||
           std::holds_alternative<pennon_render::DisplacementMapFilter>(f.value) ||
           std::holds_alternative<pennon_render::ShaderFilter>(f.value);
}

// The translation is left out on purpose: a cache whose object has just moved compares equal here,
// and its texture can be drawn again at the new place.
Turn turn_of(const Matrix& m) { return Turn{m.a, m.b, m.c, m.d}; }
Turn turn_of(const BitmapCache& c) { return Turn{c.matrix[0], c.matrix[1], c.matrix[2], c.matrix[3]}; }

// Written as a negated comparison so that NaN gives 0 along with zero and negative values.
std::uint32_t to_u32(double v) {
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

// What the first half of the path measured and decided.
struct Geometry {
    // In twips. Under memory saving these become the scaled bounds, but only after the clip tests
    // have read them at full size.
    Rect bounds;
    // Only the filters that have an effect; an object whose filters are all impotent is treated as
    // unfiltered.
    std::vector<pennon_render::Filter> filters;
    bool unbounded = false;
    std::uint8_t version = 0;
    // Below 1 only for a large, unclipped cache under memory saving; a clipped one goes back to 1.
    float scale = 1.0f;
    float filter_factor = 1.0f;
    // The object's matrix with `scale` applied to all six parts. Both the recording and the
    // comparison with the last drawing use it.
    Matrix n;
    bool clipped = false;
    // The clip includes a margin around the view, so the object may move or turn a little before a
    // redraw; covered() tests the corners only when this is set.
    bool with_margin = false;
    // The part of `bounds` that goes into the cache, equal to `bounds` unless clipped.
    Rect rect;
    // The view with its margin, in twips from the object's translation. It is stored as the
    // cache's region, and window_within compares the next window with it.
    BitmapCache::Region window;
    // Pixels before the filters grow the drawing; `draw_width` and `draw_height` are the size
    // after it.
    std::uint32_t width = 0, height = 0;
    // Where the filtered drawing starts relative to the unfiltered one, in pixels; negative when a
    // filter reaches out to the left or top.
    std::int32_t draw_x = 0, draw_y = 0;
    std::uint32_t draw_width = 0, draw_height = 0;
    bool over_limit = false;
    // Clipped by the rules of SWF versions below 13: the whole size counts for keeping.
    bool old_rules = false;
    std::uint32_t whole_width = 0, whole_height = 0;
    // Drawing the object directly would look the same as going through its texture, so a refusal
    // costs no frame texture.
    bool in_place = false;
    // The cache gets no texture of its own this time: it is drawn in place, through a texture made
    // for the frame, or directly.
    bool refused = false;
};

// A version of 0 in the context means none was given; the stage's version is asked next, and the
// object's own only when there is no stage.
std::uint8_t stage_version(const DisplayObject& o, const RenderContext& ctx) {
    if (ctx.swf_version != 0) return ctx.swf_version;
    if (ctx.stage) return ctx.stage->base().swf_version();
    return o.base().swf_version();
}

// Step 1: the render bounds, memoised on the exact matrix and view scale. A
// moved cache whose walk was in whole twips takes its bounds shifted: the
// walk would give exactly those.
Rect cache_bounds(const DisplayObject& o, BitmapCache& cache, const Matrix& m, float sx, float sy, BoundsMemo* memo) {
    // The floats are compared exactly: after any change of turn or view scale the bounds are
    // walked again. Inside this `if` the name `memo` means the cache's own memo and hides the
    // parameter.
    if (auto& memo = cache.bounds_memo; memo && memo->a == m.a && memo->b == m.b && memo->c == m.c && memo->d == m.d &&
                                        memo->view_scale_x == sx && memo->view_scale_y == sy) {
        if (memo->tx == m.tx.get() && memo->ty == m.ty.get()) return memo->bounds;
        // The move is taken in 64 bits, because two translations at opposite ends of the range
        // differ by more than 32 bits hold.
        const std::int64_t dx = std::int64_t{m.tx.get()} - memo->tx, dy = std::int64_t{m.ty.get()} - memo->ty;
        const BoundsShift shift{memo->shifts, memo->tx_min, memo->tx_max, memo->ty_min, memo->ty_max};
        if (shift.holds_for(dx, dy, memo->bounds)) {
            auto moved = [](swf::Twips v, std::int64_t by) {
                return swf::Twips{static_cast<std::int32_t>(v.get() + by)};
            };
            // An invalid rectangle stays as it is, since adding to its edges would change the
            // values that mark it; the translation and limits below still follow the move.
            if (pennon_display::is_valid(memo->bounds))
                memo->bounds = Rect{moved(memo->bounds.x_min, dx), moved(memo->bounds.x_max, dx),
                                    moved(memo->bounds.y_min, dy), moved(memo->bounds.y_max, dy)};
            memo->tx = m.tx.get(), memo->ty = m.ty.get();
            // The four limits move along with the bounds, so the next call measures its move and
            // its limits from the same position.
            memo->tx_min = static_cast<std::int32_t>(memo->tx_min + dx);
            memo->tx_max = static_cast<std::int32_t>(memo->tx_max + dx);
            memo->ty_min = static_cast<std::int32_t>(memo->ty_min + dy);
            memo->ty_max = static_cast<std::int32_t>(memo->ty_max + dy);
            return memo->bounds;
        }
    }
    BoundsShift shift;
    // Here `memo` is the parameter again, passed on to the walk. The walk fills `shift`, which is
    // stored with the result and decides whether a later move can skip the walk.
    const Rect b = render_bounds_with_transform(o, m, false, sx, sy, shift, memo);
    cache.bounds_memo =
        pennon_display::CacheBoundsMemo{b,  m.a, m.b,         m.c,          m.d,          m.tx.get(),   m.ty.get(),
                                        sx, sy,  shift.exact, shift.tx_min, shift.tx_max, shift.ty_min, shift.ty_max};
    return b;
}

// Minimum edges round down and maximum edges round up, so the scaled rectangle never cuts into the
// content: 10 to 31 twips at 0.5 becomes 5 to 16.
Rect scaled(const Rect& r, double s) {
    if (!pennon_display::is_valid(r)) return r;
    return Rect{swf::Twips{sat32(std::floor(r.x_min.get() * s))}, swf::Twips{sat32(std::ceil(r.x_max.get() * s))},
                swf::Twips{sat32(std::floor(r.y_min.get() * s))}, swf::Twips{sat32(std::ceil(r.y_max.get() * s))}};
}

void clip_to_view(const Matrix& m, Geometry& g, double rx, double ry, double mx, double my, double ox, double oy,
                  double vw, double vh, bool too_large);

// Step 4a, the screen test: clips `g` to the viewport and its margins.
void screen_test(BitmapCache& cache, const RenderContext& ctx, const Matrix& m, Geometry& g) {
    // How far the filters reach, per axis in pixels. It is added on both sides below, because
    // content just outside the view can still show inside it through a filter.
    const auto [rx, ry] = filter_reach(g.filters, ctx.view_scale_x, ctx.view_scale_y);
    const auto view = ctx.renderer.viewport_dimensions();
    const double vw = view.width, vh = view.height;
    const Rect& b = g.bounds;
    const double need_w = ceil20(b.x_max.get()) - floor20(b.x_min.get()) + 2 * rx;
    const double need_h = ceil20(b.y_max.get()) - floor20(b.y_min.get()) + 2 * ry;
    // Either side or the product can exceed the limit: 5000 x 4000 pixels has both sides within
    // 8191 but 20,000,000 pixels in all. Such a cache is clipped even when margins are turned off.
    const bool too_large = g.version >= 13 && (need_w > 8191 || need_h > 8191 || need_w * need_h > 16777215);

    // The margin as a share of the viewport. At 0 no motion is tracked and only a cache over the
    // size limit is clipped.
    const double clip = cache_clip();
    double mx = vw * clip, my = vh * clip;
    if (clip > 0) {
        const std::uint32_t frame = ctx.cache_frame ? ctx.cache_frame->frame : 0;
        // At most one update per frame number, so an object measured several times in a frame has
        // its move counted once.
        if (frame != cache.motion_frame) {
            const double passed = std::min<double>(frame - cache.motion_frame, 1000);
            // Motion fades by two per cent a frame and is roughly halved after 35 frames, so an
            // object that has come to rest loses its wide margin gradually.
            const double decay = std::pow(0.98, passed);
            cache.motion.first *= decay;
            cache.motion.second *= decay;
            const std::pair<double, double> pos{m.tx.to_pixels(), m.ty.to_pixels()};
            // The first measurement has nothing to compare with and just records the position.
            if (cache.last_position) {
                cache.motion.first += std::fabs(pos.first - cache.last_position->first);
                cache.motion.second += std::fabs(pos.second - cache.last_position->second);
            }
            cache.last_position = pos;
            cache.motion_frame = frame;
        }
        // Half of the recent motion, at most half the viewport, but no less than the fixed share.
        // With a view 1000 pixels wide and a share of 0.1, a motion of 600 gives 300 pixels, and a
        // motion of 40 gives 100.
        mx = std::max(vw * clip, std::min(0.5 * cache.motion.first, 0.5 * vw));
        my = std::max(vh * clip, std::min(0.5 * cache.motion.second, 0.5 * vh));
    }

    if (too_large) {
        // No margin here, to keep the texture as small as possible; `with_margin` stays false too.
        mx = my = 0;
    } else if (!(mx > 0)) {
        return;
    } else {
        // Extra room in the estimate below SWF 13. Dividing by the scale makes it 132 pixels when
        // the cache is drawn at half resolution.
        const double e = g.version < 13 ? 66.0 / g.scale : 0.0;
        // Clipping must bring the area below four fifths of the whole to be worth its redraws.
        // With a 1000 x 1000 view, margins of 100 and no filters under SWF 13, the bound is 1.25 x
        // 1200 x 1200 = 1,800,000: an object of 1300 x 1300 (1,690,000) stays whole, one of 1400 x
        // 1400 (1,960,000) is clipped.
        const double kept = 1.25 * std::min(need_w, vw + 2 * (mx + e + rx)) * std::min(need_h, vh + 2 * (my + e + ry));
        if (!(need_w * need_h > kept)) return;
        if (g.version < 13 &&
            !old_swf_clips(g.version, b, g.filters, ctx.view_scale_x, ctx.view_scale_y, g.scale, g.filter_factor))
            return;
        g.with_margin = true;
    }
    // The origin is 0, 0 because the bounds are already in viewport coordinates; the context clip
    // test passes the corner of its clip rectangle instead.
    clip_to_view(m, g, rx, ry, mx, my, 0, 0, vw, vh, too_large);
}

// Clips `g` to the view at (ox, oy) twips of vw x vh pixels grown by the
// margins (mx, my) and the reach, by the old rules below SWF 13.
void clip_to_view(const Matrix& m, Geometry& g, double rx, double ry, double mx, double my, double ox, double oy,
                  double vw, double vh, bool too_large) {
    const Rect& b = g.bounds;
    const double ex = std::ceil(rx + mx), ey = std::ceil(ry + my);
    // The view is given in pixels and the window is in twips. A view 800 wide at origin 0 with a
    // reach of 5.5 and a margin of 80 has ex = 86 and runs from -1720 to 17720.
    const Rect window{swf::Twips{sat32(ox - 20 * ex)}, swf::Twips{sat32(ox + 20 * (ex + vw))},
                      swf::Twips{sat32(oy - 20 * ey)}, swf::Twips{sat32(oy + 20 * (ey + vh))}};
    Rect rect = intersect(b, window);
    if (g.version < 13 && !too_large) {
        // The old rules: a window of about 1024 pixels, its corner snapped to 64 pixels
        // of the object with 34 pixels of hysteresis, grown by 34 pixels.
        const auto widened = is_empty(rect) ? std::optional<Rect>{rect} : old_clip_widened(b, rect);
        // Without a widened window `g` is left untouched, so the object is cached whole.
        if (!widened) return;
        if (!is_empty(*widened)) {
            // Steps of 64 pixels count from the object's own left or top edge. With that edge at
            // 0, a clip edge at 200 pixels gives floor((200 - 34) / 64) = 2 steps, so 128;
            // anything from 162 up to 226 gives the same corner, and small moves keep the cached
            // rectangle steady. The lower bound of 0 steps keeps the corner from going outside the
            // object.
            auto snap = [](std::int32_t edge, std::int32_t full_min) {
                const double f = std::floor(swf::Twips{full_min}.to_pixels());
                const double steps = std::max(0.0, std::floor((swf::Twips{edge}.to_pixels() - 34 - f) / 64));
                return sat32(20 * (f + 64 * steps));
            };
            const Rect grown{swf::Twips{snap(widened->x_min.get(), b.x_min.get())},
                             swf::Twips{add_saturating(widened->x_max.get(), 680)},
                             swf::Twips{snap(widened->y_min.get(), b.y_min.get())},
                             swf::Twips{add_saturating(widened->y_max.get(), 680)}};
            // The 680 twips (34 pixels) added on the far sides may pass the object's edge, so the
            // result is cut back to its bounds.
            rect = intersect(grown, b);
        } else {
            rect = *widened;
        }
        // Set even when the clipped part is empty: from here on the size of the whole object, not
        // of the clip, decides whether the cache is kept.
        g.old_rules = true;
    }
    g.clipped = true;
    g.rect = rect;
    // The visible part, relative to the object's translation.
    const double fx = std::floor(mx), fy = std::floor(my);
    // The margin is rounded down here but up for the rectangle to draw, so the region never claims
    // more margin than the clip was given. Subtracting the translation ties it to the object: with
    // tx at 200, an 800 pixel view at origin 0 and no margin, it starts at -200 and is 16000 wide.
    g.window = BitmapCache::Region{sat32(ox - 20 * fx - m.tx.get()), sat32(oy - 20 * fy - m.ty.get()),
                                   sat32(20 * (vw + 2 * fx)), sat32(20 * (vh + 2 * fy))};
}

// Step 4b, the context clip test: inside a context with a clip rectangle.
void context_clip_test(const RenderContext& ctx, const Matrix& m, Geometry& g) {
    const auto [rx, ry] = filter_reach(g.filters, ctx.view_scale_x, ctx.view_scale_y);
    const Rect& b = g.bounds;
    // Dereferenced without a test: measure() calls this only when the context has a clip
    // rectangle.
    const Rect& view = *ctx.clip_rect;
    const double need_w = ceil20(b.x_max.get()) - floor20(b.x_min.get()) + 2 * rx;
    const double need_h = ceil20(b.y_max.get()) - floor20(b.y_min.get()) + 2 * ry;
    const double clip = cache_clip();
    if (g.version >= 13) {
        // From SWF 13 on, either a margin setting or a size over the limits is reason enough to
        // clip; otherwise the cache stays whole.
        if (!(clip > 0 || need_w > 8191 || need_h > 8191 || need_w * need_h > 16777215)) return;
        const auto nested = nested_clip(b, view, rx, ry, clip);
        if (!nested) return;
        g.clipped = true;
        g.with_margin = nested->widened;
        g.rect = nested->clip;
        // nested_clip gives two rectangles: `clip` is what gets drawn, `keep` is what later
        // windows must stay within for the drawing to be kept.
        const Rect& k = nested->keep;
        g.window =
            BitmapCache::Region{sat32(double(k.x_min.get()) - m.tx.get()), sat32(double(k.y_min.get()) - m.ty.get()),
                                sat32(double(width_of(k))), sat32(double(height_of(k)))};
        return;
    }
    // Below SWF 13 an unfiltered cache is never clipped: measure() leaves it out of the screen
    // test, and here it returns at once.
    if (g.filters.empty()) return;
    const auto limit = ctx.renderer.cache_texture_limit();
    // Clipping is the exception for these versions, used only when the size plus two spare pixels
    // would not fit the renderer's texture limit. A renderer that states no limit leaves the cache
    // whole.
    if (!limit || !(std::ceil(need_w) + 2 > *limit || std::ceil(need_h) + 2 > *limit)) return;
    if (!old_swf_clips(g.version, b, g.filters, ctx.view_scale_x, ctx.view_scale_y, g.scale, g.filter_factor)) return;
    const auto viewport = ctx.renderer.viewport_dimensions();
    clip_to_view(m, g, rx, ry, viewport.width * clip, viewport.height * clip, view.x_min.get(), view.y_min.get(),
                 static_cast<double>(width_of(view)) / swf::Twips::kTwipsPerPixel,
                 static_cast<double>(height_of(view)) / swf::Twips::kTwipsPerPixel, false);
    // clip_to_view may have declined, and a cache that is not clipped must not be marked as having
    // a margin.
    if (g.clipped) g.with_margin = clip > 0;
}

// The sums are made in 64 bits because position plus size can pass the 32-bit range. Sharing an
// edge counts as within.
bool window_within(const BitmapCache::Region& inner, const BitmapCache::Region& outer) {
    return std::int64_t{inner.x} >= outer.x && std::int64_t{inner.y} >= outer.y &&
           std::int64_t{inner.x} + inner.width <= std::int64_t{outer.x} + outer.width &&
           std::int64_t{inner.y} + inner.height <= std::int64_t{outer.y} + outer.height;
}

// Steps 1 to 5: none when the object is to be drawn directly.
std::optional<Geometry> measure(const DisplayObject& o, BitmapCache& cache, RenderContext& ctx) {
    Geometry g;
    // The matrix on top of the stack is the object's full transform here, so bounds, clip and
    // recording all start from the same place.
    const Matrix& m = ctx.transform_stack.transform().matrix;
    const float sx = ctx.view_scale_x, sy = ctx.view_scale_y;
    g.bounds = cache_bounds(o, cache, m, sx, sy, ctx.bounds_memo);
    for (const auto& f : o.base().filters)
        if (!f.impotent()) g.filters.push_back(f);
    g.unbounded = std::any_of(g.filters.begin(), g.filters.end(), unbounded);
    g.version = stage_version(o, ctx);

    // Reduced resolution under memory saving, for large caches only.
    const float saving = ctx.renderer.memory_saving().second;
    // Square pixels at full resolution. The area means nothing for invalid bounds, so `valid` is
    // tested before it is used.
    const double area = static_cast<double>(width_of(g.bounds)) / swf::Twips::kTwipsPerPixel *
                        (static_cast<double>(height_of(g.bounds)) / swf::Twips::kTwipsPerPixel);
    const bool valid = !is_empty(g.bounds);
    // 65536 is the area of 256 x 256 pixels; smaller caches would save little and stay sharp.
    if (saving < 1 && valid && !ctx.is_offscreen && area > 65536) g.scale = saving;
    g.filter_factor = g.scale * ctx.cache_scale;

    // From SWF 13 on, all valid on-screen objects take the screen test; below it, just those with
    // filters, none of them unbounded.
    const bool screen = valid && !ctx.is_offscreen && (g.version >= 13 || (!g.filters.empty() && !g.unbounded));
    g.rect = g.bounds;
    if (screen) screen_test(cache, ctx, m, g);
    else if (ctx.clip_rect && valid && !g.unbounded) context_clip_test(ctx, m, g);
    // This has to come before the bounds are scaled: the clip was computed from full-size bounds,
    // and scaling afterwards would leave rectangle and matrix at different resolutions.
    if (g.clipped && g.scale < 1) {
        // A clipped cache is drawn at full resolution.
        g.scale = 1.0f;
        g.filter_factor = ctx.cache_scale;
    }
    if (g.scale < 1) {
        g.bounds = scaled(g.bounds, g.scale);
        g.rect = g.bounds;
    }
    g.n = m;
    if (g.scale != 1.0f) {
        g.n.a *= g.scale, g.n.b *= g.scale, g.n.c *= g.scale, g.n.d *= g.scale;
        // The translation is scaled like the turn, so that the scaled bounds and the matrix share
        // one origin.
        g.n.tx = swf::Twips{round_even_saturating(m.tx.get() * double(g.scale))};
        g.n.ty = swf::Twips{round_even_saturating(m.ty.get() * double(g.scale))};
    }

    // Step 5: the cache's size, in 64 bits: bounds may span the whole twips range.
    const Rect& r = g.rect;
    // An empty rectangle leaves both at 0. Without filters to grow it, the drawing then has no
    // size and is not allowed a texture.
    double w = 0, h = 0;
    if (!is_empty(r)) {
        // The two sizes behave differently when the object moves by part of a pixel. From 0 to 40
        // twips and from 10 to 50 twips the aligned size is 2 and then 3 pixels, while the other
        // is 3 both times, so it doesn't force a redraw.
        const bool aligned = (o.base().rare && o.base().rare->opaque_background) || g.unbounded;
        if (aligned) {
            w = ceil20(r.x_max.get()) - floor20(r.x_min.get());
            h = ceil20(r.y_max.get()) - floor20(r.y_min.get());
        } else {
            w = std::ceil(static_cast<double>(width_of(r)) / swf::Twips::kTwipsPerPixel) + 1;
            h = std::ceil(static_cast<double>(height_of(r)) / swf::Twips::kTwipsPerPixel) + 1;
        }
    }
    // Checked on the doubles, before any conversion to integers. The object is then drawn directly
    // and its cache emptied, with one warning per cache.
    if (w > 65535 || h > 65535) {
        if (!cache.large_warned) {
            cache.large_warned = true;
            PENNON_WARN(
                "pennon_core::display_object", "Skipping cacheAsBitmap for incredibly large object {} ({} x {})",
                o.base().name
                    ? std::string("Some(\"") +
                          pennon_wstr::WStrToUtf8(o.base().name->as_wstr()).to_utf8_lossy().into_string() + "\")"
                    : std::string("None"),
                w, h);
        }
        cache.clear();
        return std::nullopt;
    }
    g.width = to_u32(w);
    g.height = to_u32(h);
    g.whole_width = g.width;
    g.whole_height = g.height;
    // Sized like an unaligned cache but over all the bounds, so the number stays steady while the
    // clip wanders over the object.
    if (g.old_rules && !is_empty(g.bounds)) {
        g.whole_width = to_u32(std::ceil(static_cast<double>(width_of(g.bounds)) / swf::Twips::kTwipsPerPixel) + 1);
        g.whole_height = to_u32(std::ceil(static_cast<double>(height_of(g.bounds)) / swf::Twips::kTwipsPerPixel) + 1);
    }

    Rect fr{swf::Twips{0}, swf::Twips{sat32(w * swf::Twips::kTwipsPerPixel)}, swf::Twips{0},
            swf::Twips{sat32(h * swf::Twips::kTwipsPerPixel)}};
    // Each filter is copied, since scale() changes it and `g.filters` must keep the unscaled
    // values for the later drawing. Every result feeds the next filter, so their growth adds up.
    for (auto f : g.filters) {
        f.scale(g.filter_factor * sx, g.filter_factor * sy);
        fr = f.calculate_dest_rect(fr);
    }
    // Rounded outwards to whole pixels. A 10 pixel drawing grown by 3.5 on both sides runs from
    // -70 to 270 twips, which gives an offset of -4 and a width of 18.
    g.draw_x = sat32(floor20(fr.x_min.get()));
    g.draw_y = sat32(floor20(fr.y_min.get()));
    g.draw_width = to_u32(ceil20(fr.x_max.get()) - floor20(fr.x_min.get()));
    g.draw_height = to_u32(ceil20(fr.y_max.get()) - floor20(fr.y_min.get()));
    if (!g.clipped) {
        // The limits apply to the full-size drawing, so the reduction is divided out again; saving
        // memory doesn't let a larger object through.
        const double dw = g.draw_width / g.filter_factor, dh = g.draw_height / g.filter_factor;
        // A side of 2880 pixels below SWF 10, then 8191 and 16777215 pixels in all up to SWF 12.
        // From SWF 13 on nothing is set here, as the screen test handles large caches by clipping.
        if (g.version < 10) g.over_limit = dw > 2880 || dh > 2880;
        else if (g.version < 13) g.over_limit = dw > 8191 || dh > 8191 || dw * dh > 16777215;
    }
    return g;
}

// What the cache's texture costs as it is made: the drawing grown by its
// filters, in whole 64 pixels unless exact.
std::uint64_t made_cost(const RenderContext& ctx, const Geometry& g) {
    // The larger of the two sizes is taken per axis, because the texture must hold both the plain
    // drawing and its filtered result.
    const auto [w, h] = made_size(std::max(g.width, g.draw_width), std::max(g.height, g.draw_height), g.unbounded);
    return ctx.renderer.cache_texture_cost(w, h);
}

// Steps 7 to 9: whether the cache may have a texture of its own now.
void admit(const DisplayObject& o, BitmapCache& cache, RenderContext& ctx, Geometry& g) {
    CacheFrame* frame = ctx.cache_frame;
    // Past the ceiling at the frame's start a kept texture is let go of first:
    // drawing the object directly needs no texture, and the cache is made again
    // once memory allows.
    const bool let_go = cache.has_texture() && !cache.is_slot_shared() && cache_admission::lets_go(made_cost(ctx, g));
    // Either this cache has to give up its texture, or the whole frame refuses caches; both skip
    // the admission request below.
    const bool refused_all = let_go || (frame && frame->caches_refused);
    bool admitted = true;
    // Filtered caches don't ask for admission here; they stay `admitted` and are judged by their
    // cost further down.
    if (g.filters.empty()) {
        if (refused_all) {
            admitted = false;
        } else {
            cache_admission::Request req;
            req.width = g.width;
            req.height = g.height;
            req.makes_texture = cache.would_make_texture(g.width, g.height, g.unbounded);
            // Refusing is offered only where the object can be drawn in place and the frame has
            // not been flagged as lacking frame textures.
            req.refusable = g.in_place && !(frame && frame->frame_textures_unavailable);
            req.drawn_directly = cache.kept_direct.has_value();
            req.join_state = frame ? frame->room_join : 0;
            req.short_of_memory = ctx.renderer.is_short_of_memory();
            req.cost = made_cost(ctx, g);
            const auto outcome = cache_admission::admit_unfiltered(req);
            // Every other outcome counts as not admitted, which is not yet a refusal; the branches
            // below decide that.
            admitted = outcome == cache_admission::Outcome::Kept || outcome == cache_admission::Outcome::Admitted;
        }
    }
    bool refused = false;
    if (refused_all) {
        refused = true;
    } else if (g.in_place && !admitted) {
        refused = true;
    } else if (ctx.renderer.makes_frame_textures()) {
        // Filtered caches and unfiltered ones that weren't admitted are weighed by cost. A cache
        // whose slot is shared skips this, and admission alone decides.
        if ((!g.filters.empty() || !admitted) && !cache.is_slot_shared()) {
            // The test asks the cost of this cache's own size only.
            const std::uint64_t bytes = made_cost(ctx, g);
            refused = cache_admission::refuses([bytes](double, double) { return bytes; }, refused_all,
                                               cache.kept_direct.has_value(), cache, g.width, g.height, g.unbounded);
        } else {
            refused = !admitted;
        }
    } else if (!admitted && cache.would_make_texture(g.width, g.height, g.unbounded)) {
        // The renderer can't make frame textures, so there is nothing to fall back on: the cache
        // gets its texture although it wasn't admitted, and the cost is noted so that the memory
        // count includes it.
        cache_admission::note_admitted(made_cost(ctx, g));
    }
    g.refused = refused;
    if (!refused) return;
    if (!g_refused_note.exchange(true))
        PENNON_INFO("pennon_core::display_object::cache_admission",
                    "Memory ceiling: a bitmap cache of {}x{} px refused, {}; more aren't logged", g.draw_width,
                    g.draw_height,
                    g.in_place ? "drawn directly into the frame at its cache's place, with no texture"
                               : "drawn through a texture made for the frame");
    (void)o;
    // Done on the first refusal or when a texture is let go; a cache already drawn without one
    // keeps its state.
    if (!cache.kept_direct || let_go) {
        // The placement is taken out before clear() and put back after it. The object can then
        // still be kept in place without a texture, instead of being measured as a cache that was
        // never drawn.
        const auto kept = cache.kept_direct ? cache.kept_direct : cache.kept_scroll;
        cache.clear();
        cache.kept_direct = kept;
        cache.kept_scroll = kept;
    }
}

// The extent of the cached rectangle from the drawing's origin, per axis, in pixels.
std::pair<double, double> extent_of(const Geometry& g) {
    // Under the old rules the clip's corner jumps in steps, so the whole bounds are used for a
    // steady extent.
    const Rect& r = g.old_rules ? g.bounds : g.rect;
    if (is_empty(r)) return {0, 0};
    const double tx = g.n.tx.get(), ty = g.n.ty.get();
    // The distance of the farther edge from the origin, since a change of turn moves the points
    // farthest out the most. With tx at 100 and edges at 0 and 700 twips, the distances are 100
    // and 600, so 30 pixels.
    return {std::max(std::fabs(r.x_min.get() - tx), std::fabs(r.x_max.get() - tx)) / swf::Twips::kTwipsPerPixel,
            std::max(std::fabs(r.y_min.get() - ty), std::fabs(r.y_max.get() - ty)) / swf::Twips::kTwipsPerPixel};
}

bool kept_within_slack(const BitmapCache& cache, const Turn& now, std::uint32_t w, std::uint32_t h, double ew,
                       double eh) {
    // NaN in the stored matrix can't be compared with any turn, so such a cache is never close
    // enough.
    if (std::isnan(cache.matrix[0])) return false;
    // Something must have been drawn before: a texture, or a placement from drawing without one.
    if (!cache.kept_direct && !cache.kept_scroll && !cache.has_texture()) return false;
    // Rounding may move a side by one pixel without a visible change: 100 against 101 passes, 100
    // against 102 doesn't.
    if (std::llabs(std::int64_t{cache.width} - w) > 1 || std::llabs(std::int64_t{cache.height} - h) > 1) return false;
    return turn_within_slack(turn_of(cache), now, ew, eh, cache_slack());
}

// Step 1.1: every corner of the new window lies in the last one (0.01 px grown).
bool covered(const BitmapCache& cache, const Geometry& g) {
    // Nothing to test unless both this drawing and the last one are clipped and this one has a
    // margin; a true result leaves the decision to the other tests.
    if (!g.clipped || !g.with_margin || !cache.clip || !cache.region) return true;
    const double s = g.scale;
    const double a = g.n.a / s, b = g.n.b / s, c = g.n.c / s, d = g.n.d / s;
    const double det = a * d - b * c;
    // A flattened matrix can't be inverted, so the corners can't be traced back and the test is
    // passed over.
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return true;
    // The stored matrix includes the scale it was drawn at. Dividing it out puts both matrices at
    // full resolution, as the windows are.
    const double ls = cache.scale > 0 ? cache.scale : 1.0;
    const double oa = cache.matrix[0] / ls, ob = cache.matrix[1] / ls, oc = cache.matrix[2] / ls,
                 od = cache.matrix[3] / ls;
    const auto& last = *cache.region;
    const double lx0 = last.x / 20.0 - 0.01, ly0 = last.y / 20.0 - 0.01;
    const double lx1 = (double(last.x) + last.width) / swf::Twips::kTwipsPerPixel + 0.01,
                 ly1 = (double(last.y) + last.height) / swf::Twips::kTwipsPerPixel + 0.01;
    const auto& nw = g.window;
    const double xs[2] = {nw.x / 20.0, (double(nw.x) + nw.width) / swf::Twips::kTwipsPerPixel};
    const double ys[2] = {nw.y / 20.0, (double(nw.y) + nw.height) / swf::Twips::kTwipsPerPixel};
    // Four corners are enough: the mapping is linear and the last region is a rectangle, so
    // whatever lies between the corners is inside as well.
    for (double x : xs)
        for (double y : ys) {
            // Back to the object's space, then forward through the last drawing.
            const double lx = (d * x - c * y) / det, ly = (-b * x + a * y) / det;
            // Zooming out shows the effect: last drawn at scale 1 with a region of 0 to 100
            // pixels, now at 0.5 with the same window, the corner at 100 goes back to 200 in the
            // object and lands at 200 in the old drawing, outside it.
            const double px = oa * lx + oc * ly, py = ob * lx + od * ly;
            if (px < lx0 || px > lx1 || py < ly0 || py > ly1) return false;
        }
    return true;
}

// Stamps the cache and its slot with the frame number and registers the slot with the frame. Both
// the kept and the scrolled path call it; without a frame the stamp is 0.
void mark_drawn(BitmapCache& cache, RenderContext& ctx) {
    const std::uint32_t frame = ctx.cache_frame ? ctx.cache_frame->frame : 0;
    cache.drawn_frame = frame;
    cache.slot->last_drawn = frame;
    if (ctx.cache_frame && ctx.cache_frame->slots) ctx.cache_frame->slots->add(cache.slot);
}

// Step 4: the texture drawn into the frame under the object's scroll rectangle and mask.
void draw_texture(const DisplayObject& o, RenderContext& ctx, const RenderOptions& options,
                  const pennon_render::BitmapHandle& texture, std::uint32_t dw, std::uint32_t dh,
                  const std::optional<Matrix>& kept, std::int32_t ox, std::int32_t oy) {
    apply_standard_mask_and_scroll(o, ctx, options.push_transform, [&] {
        // Read inside the callback, so the matrix is the one on top of the stack at the moment of
        // drawing, with whatever the mask and scroll step has pushed.
        const auto& top = ctx.transform_stack.transform();
        const auto [matrix, corrected] = cached_bitmap_matrix(top.matrix, kept, ox, oy);
        pennon_render::Transform t;
        t.matrix = matrix;
        t.color_transform = top.color_transform;
        // The region limits drawing to the part in use, because the texture may have been made
        // larger than the drawing. A matrix corrected for an older turn isn't forced onto whole
        // pixels; an uncorrected one is.
        ctx.commands.render_bitmap(
            texture, t, true, corrected ? pennon_render::PixelSnapping::Auto : pennon_render::PixelSnapping::Always,
            pennon_render::PixelRegion{0, 0, dw, dh});
    });
}

void log_redraw(const DisplayObject& o, const BitmapCache& cache, const Geometry& g, const RenderContext& ctx) {
    if (!pennon::log::enabled(kRedrawTarget, pennon::log::Level::Debug)) return;
    const std::optional<std::pair<float, float>> clip =
        g.clipped ? std::optional<std::pair<float, float>>{{float(g.n.tx.get()), float(g.n.ty.get())}} : std::nullopt;
    log_cache_redraw(cache, o.base().name, g.width, g.height, g.n, clip,
                     ctx.transform_stack.transform().color_transform, g.filters, ctx.inside_cache);
}

std::atomic<bool> g_strokes_redraw_note{false};

// A cache kept at a new scale whose hairlines were made for the scale it
// holds is drawn again once, at most about two million pixels of such caches
// a frame (the first of a frame always): invalidated here, true when it was.
bool redraw_for_hairlines(const DisplayObject& o, BitmapCache& cache, RenderContext& ctx, const Geometry& g) {
    // One redraw per cache is enough, and it makes no sense for a cache without a texture of its
    // own, inside another cache, or while caches aren't being redrawn.
    if (!cache.drew_hairlines || cache.hairlines_redrawn || cache.kept_direct || g.refused || ctx.inside_cache ||
        !ctx.redraw_caches)
        return false;
    // The transformed diagonal reduced to one number: the identity gives 1 and a uniform scale of
    // 2 gives 2.
    const float sa = g.n.a + g.n.c, sb = g.n.b + g.n.d;
    const float scale = std::sqrt((sa * sa + sb * sb) / 2.0f);
    // Called before the return below, so the choice is given each scale with its time even when no
    // redraw follows.
    const bool held = cache.mesh_choice.hold(pennon_display::MeshMode::Stage, ctx.clock_ms, scale);
    if (!ctx.second_started || !(held || ctx.force_stroke_redraw) || !cache.has_texture()) return false;
    auto& total = ctx.cache_frame->stroke_redraw_pixels;
    const std::uint64_t pixels = std::uint64_t{g.draw_width} * g.draw_height;
    // The first cache of a frame passes at any size, or a very large one would never be redrawn.
    // After 1,500,000 pixels another 600,000 are put off to a later frame, while 500,000 still
    // fit.
    if (total != 0 && total + pixels >= 2000001) return false;
    total += pixels;
    if (!g_strokes_redraw_note.exchange(true))
        PENNON_INFO("pennon_core::display_object",
                    "Caches: a cached object kept at a new scale was drawn again once for its hairlines, made for "
                    "the scale it holds (said once a run)");
    if (pennon::log::enabled(kRedrawTarget, pennon::log::Level::Debug))
        PENNON_DEBUG(kRedrawTarget, "Cache of {} ({}x{} px) drawn again for its shapes' strokes: its scale held",
                     shown_name(o.base().name), g.draw_width, g.draw_height);
    cache.invalidate();
    return true;
}

// An area of the new texture in pixels; x1 and y1 lie just past its end.
struct Strip {
    std::int64_t x0, y0, x1, y1;
    std::int64_t area() const { return (x1 - x0) * (y1 - y0); }
};

// A moved clipped cache: the old texture shifted into a new one and only the
// exposed bands drawn again. None when scrolling doesn't pay or can't be done
// (the cache is then drawn whole).
std::optional<CacheTexture> scroll_cache(const DisplayObject& o, BitmapCache& cache, RenderContext& ctx,
                                         const Geometry& g, std::pair<std::int32_t, std::int32_t> old_offset,
                                         std::int32_t ox, std::int32_t oy) {
    // Filters are drawn per strip: their output near a strip's inner edge lacks what lies beyond it.
    if (!g.filters.empty()) return std::nullopt;
    // A copy of the shared pointer, which keeps the old slot alive after `cache.slot` is replaced
    // below.
    const auto old = cache.slot;
    if (!old->texture) return std::nullopt;
    if (old->texture->needs_remaking()) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            PENNON_INFO("pennon_core::display_object",
                        "Caches: a scrolled cache's texture had been let go: drawn whole instead (KX-233)");
        return std::nullopt;
    }
    // Where the old texture's pixels land in the new one; sub-pixel moves are drawn whole.
    const std::int64_t dx_tw = std::int64_t{old_offset.first} - ox, dy_tw = std::int64_t{old_offset.second} - oy;
    // Both offsets are in twips. From -400 to -460 the difference is 60, so the old pixels land 3
    // pixels further right and a band of 3 columns is exposed on the left.
    if (dx_tw % 20 != 0 || dy_tw % 20 != 0) return std::nullopt;
    const std::int64_t sx = dx_tw / swf::Twips::kTwipsPerPixel, sy = dy_tw / swf::Twips::kTwipsPerPixel;
    const std::int64_t w = g.draw_width, h = g.draw_height;
    const std::int64_t ow = old->drawn_width, oh = old->drawn_height;
    // The part of the new texture the old one still covers.
    const std::int64_t kx0 = std::max<std::int64_t>(0, sx), ky0 = std::max<std::int64_t>(0, sy);
    const std::int64_t kx1 = std::min(w, sx + ow), ky1 = std::min(h, sy + oh);
    if (kx1 <= kx0 || ky1 <= ky0) return std::nullopt;
    const std::int64_t kept = (kx1 - kx0) * (ky1 - ky0);
    // At least half of the new texture must come from the old one; otherwise drawing it whole is
    // as good.
    if (2 * kept < w * h) return std::nullopt;
    std::vector<Strip> strips;
    const std::int64_t grow = 2;
    // Each band reaches two pixels into its neighbours, cut at the texture's edges. In a 200 x 100
    // texture shifted right by 3, the left band of 3 columns becomes a strip of 5 x 100 pixels.
    auto add = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        if (x1 <= x0 || y1 <= y0) return;
        strips.push_back({std::max<std::int64_t>(0, x0 - grow), std::max<std::int64_t>(0, y0 - grow),
                          std::min(w, x1 + grow), std::min(h, y1 + grow)});
    };
    // The left and right bands take the full height, and the top and bottom ones just the width
    // between them, so no corner is listed twice.
    add(0, 0, kx0, h);
    add(kx1, 0, w, h);
    add(kx0, 0, kx1, ky0);
    add(kx0, ky1, kx1, h);
    std::int64_t strip_pixels = 0;
    for (const auto& st : strips) strip_pixels += st.area();
    // Counted with the added pixels, so several thin bands can still rule scrolling out.
    if (2 * strip_pixels > w * h) return std::nullopt;

    // A texture of its own: the renderer can't draw a texture into itself.
    pennon_render::BitmapHandle source = old->texture;
    cache.slot = std::make_shared<pennon_display::CacheSlot>();
    auto& renderer = ctx.renderer;
    const pennon_display::MakeTexture make = [&renderer](std::uint32_t tw, std::uint32_t th) {
        return renderer.create_empty_texture(tw, th);
    };
    auto target = cache.texture_for(make, g.draw_width, g.draw_height, false, true);
    // The cache already holds its new slot at this point; the caller goes on to draw it whole into
    // that one.
    if (!target) return std::nullopt;

    pennon_render::CommandList commands;
    pennon_render::Transform shifted;
    shifted.matrix.tx = swf::Twips{sat32(static_cast<double>(sx) * swf::Twips::kTwipsPerPixel)};
    shifted.matrix.ty = swf::Twips{sat32(static_cast<double>(sy) * swf::Twips::kTwipsPerPixel)};
    // The shift is a whole number of pixels, so no snapping is needed and the old pixels are
    // copied without blurring.
    commands.render_bitmap(source, shifted, false, pennon_render::PixelSnapping::Never,
                           pennon_render::PixelRegion{0, 0, old->drawn_width, old->drawn_height});
    // Held back until all strips have their textures: a failure half way returns without having
    // queued any strip.
    std::vector<pennon_render::BitmapCacheEntry> strip_entries;
    for (const auto& st : strips) {
        const auto sw = static_cast<std::uint32_t>(st.x1 - st.x0), sh = static_cast<std::uint32_t>(st.y1 - st.y0);
        auto texture = renderer.create_empty_texture(sw, sh);
        if (!texture) return std::nullopt;
        pennon_render::Transform recorded;
        recorded.matrix = g.n;
        // Moves the drawing so that the strip's corner lies at its texture's origin. With ox at
        // -460 a strip at 0 is recorded at 460, and one at 195 pixels at 460 - 3900 = -3440.
        recorded.matrix.tx = swf::Twips{add_saturating(-std::int64_t{ox}, -st.x0 * swf::Twips::kTwipsPerPixel)};
        recorded.matrix.ty = swf::Twips{add_saturating(-std::int64_t{oy}, -st.y0 * swf::Twips::kTwipsPerPixel)};
        pennon_render::BitmapCacheEntry entry;
        entry.handle = *texture;
        entry.commands = cache_commands(o, ctx, recorded);
        entry.clear = swf::Color{0, 0, 0, 0};
        pennon_render::Transform at;
        at.matrix.tx = swf::Twips{sat32(static_cast<double>(st.x0) * swf::Twips::kTwipsPerPixel)};
        at.matrix.ty = swf::Twips{sat32(static_cast<double>(st.y0) * swf::Twips::kTwipsPerPixel)};
        if (commands.maskers_in_progress() < 2)
            commands.render_bitmap(*texture, at, false, pennon_render::PixelSnapping::Never,
                                   pennon_render::PixelRegion{0, 0, sw, sh});
        strip_entries.push_back(std::move(entry));
    }
    // The strips go into the queue before the entry that puts them together, because that one
    // reads their textures.
    for (auto& e : strip_entries) ctx.cache_draws.push_back(std::move(e));
    if (ctx.cache_frame) {
        ctx.cache_frame->scrolled += 1;
        ctx.cache_frame->scrolled_pixels += static_cast<std::uint64_t>(strip_pixels);
    }
    PENNON_DEBUG(kRedrawTarget, "Cache scrolled by ({}, {}) px: {}x{} px, kept {} px, {} strips of {} px", sx, sy, w, h,
                 kept, strips.size(), strip_pixels);
    cache.slot->key.reset();
    ctx.drawn_textures.insert(target->first);
    pennon_render::BitmapCacheEntry entry;
    entry.handle = target->first;
    entry.commands = std::move(commands);
    entry.clear = swf::Color{0, 0, 0, 0};
    ctx.cache_draws.push_back(std::move(entry));
    // The cache has a texture again, so the placement from drawing without one no longer applies.
    cache.kept_direct.reset();
    mark_drawn(cache, ctx);
    return target;
}

}  // namespace

// None leaves the object to be drawn directly, Drawn means its texture is already in the command
// list, and InPlace asks the caller to draw the object with the placement written to `in_place`.
// The object must have a bitmap cache, as it is dereferenced without a test. The order matters:
// measuring and admission may clear the cache, the keep tests read its last drawing state, and
// only then is that state overwritten.
CacheOutcome render_through_cache(const DisplayObject& o, RenderContext& ctx, RenderOptions options,
                                  InPlaceDraw& in_place) {
    if (!ctx.cache_frame) return CacheOutcome::None;
    BitmapCache& cache = *o.base_mut().bitmap_cache;
    auto measured = measure(o, cache, ctx);
    if (!measured) return CacheOutcome::None;
    Geometry& g = *measured;
    // Drawn directly at its cache's place instead of through a texture, when that looks the same.
    {
        const auto& base = o.base();
        const auto* rare = base.rare_or_null();
        // Anything that would make the direct drawing differ from the texture rules it out:
        // reduced scale, filters, clipping, a background, a scroll rectangle, a scaling grid or a
        // mask.
        g.in_place = !(ctx.cache_frame->caches_refused) && g.scale == 1.0f && g.filters.empty() && !g.clipped &&
                     options.push_transform && !(rare && rare->opaque_background) && !(rare && rare->scroll_rect) &&
                     !(rare && pennon_display::is_valid(rare->scaling_grid)) && !base.masker &&
                     ctx.commands.masks() == 0 &&
                     draws_same_uncached(o, ctx.transform_stack.transform().color_transform);
        // Set before admit() runs, which reads it: without frame textures this cache and later
        // ones of the frame are not offered for refusal.
        if (g.in_place && !ctx.renderer.makes_frame_textures()) ctx.cache_frame->frame_textures_unavailable = true;
    }
    admit(o, cache, ctx, g);

    const Turn now = turn_of(g.n);
    const auto [ew, eh] = extent_of(g);
    // Must run before the keep tests, since it may invalidate the cache and those tests look for
    // that.
    const bool hairline_redraw = redraw_for_hairlines(o, cache, ctx, g);
    const bool is_covered = covered(cache, g);
    const bool on_screen = o.base().interpolation_source && o.base().interpolation_source->shown;
    // The lenient path: either caches aren't redrawn now, or the object is interpolated and on
    // screen. Even then the new window has to be covered by the last drawing.
    const bool keep_path = is_covered && (!ctx.redraw_caches ||
                                          (ctx.interpolation.mode != 2 && !ctx.interpolation.keeps_off && on_screen));

    bool keep = false;
    bool may_scroll = false;
    std::optional<Matrix> kept_matrix;
    if (keep_path) {
        if (!cache.is_invalidated()) {
            if (ctx.redraw_caches && ctx.interpolation.keeps_strict) {
                // Strict keeping still demands the same turn, or one so close that the farthest
                // point moves within the slack.
                keep = turn_of(cache) == now || turn_within_slack(turn_of(cache), now, ew, eh, cache_slack());
            } else {
                keep = true;
                Matrix k;
                k.a = cache.matrix[0], k.b = cache.matrix[1], k.c = cache.matrix[2], k.d = cache.matrix[3];
                // The turn may differ freely here, so the stored one is passed along and the old
                // texture can be corrected to the present matrix when drawn.
                kept_matrix = k;
            }
        }
    } else if (g.clipped && cache.clip) {
        const bool within = cache.region && window_within(g.window, *cache.region);
        // Under the old rules the whole object's size is compared as well. Under the newer ones
        // only the turn counts, because the clipped size changes with the window.
        const bool transform_passes =
            g.old_rules ? !cache.is_dirty(now.a, now.b, now.c, now.d, g.whole_width, g.whole_height) ||
                              kept_within_slack(cache, now, g.whole_width, g.whole_height, ew, eh)
                        : turn_of(cache) == now || turn_within_slack(turn_of(cache), now, ew, eh, cache_slack());
        keep = within && is_covered && !cache.is_invalidated() && transform_passes;
        // Scrolling is for the one case where the turn is unchanged and just the window has left
        // the region, so the old pixels are still right, only shifted.
        may_scroll =
            !keep && turn_of(cache) == now && !within && g.scale == 1.0f && !ctx.clip_rect && !cache.is_invalidated();
    } else if (cache.is_dirty(now.a, now.b, now.c, now.d, g.width, g.height) &&
               !kept_within_slack(cache, now, g.width, g.height, ew, eh)) {
        keep = false;
    } else {
        // Reached by a clipped cache too when the last drawing wasn't clipped. Going from whole to
        // clipped or back always redraws.
        keep = !g.clipped && !cache.clip;
    }
    // A texture drawn at reduced scale needs its stored matrix so that it is enlarged again on
    // drawing.
    if (keep && !kept_matrix && g.scale < 1) {
        Matrix k;
        k.a = cache.matrix[0], k.b = cache.matrix[1], k.c = cache.matrix[2], k.d = cache.matrix[3];
        kept_matrix = k;
    }
    if (keep) {
        // The texture, else the placement the object was drawn with without one.
        const auto& slot = *cache.slot;
        const bool texture = slot.texture && !slot.texture->needs_remaking();
        const auto& placement = cache.kept_direct ? cache.kept_direct : cache.kept_scroll;
        // Kept by the tests but with nothing to show, neither texture nor placement: the object is
        // drawn directly this time.
        if (!texture && !placement) return CacheOutcome::None;
        if (!texture) {
            // The offset of the last drawing is handed over, not a newly measured one, so the
            // object stays where its cache had put it.
            in_place.kept = kept_matrix;
            in_place.offset_x = cache.cache_offset.first;
            in_place.offset_y = cache.cache_offset.second;
            in_place.kept_placement = true;
            return CacheOutcome::InPlace;
        }
        mark_drawn(cache, ctx);
        ctx.drawn_textures.insert(slot.texture);
        draw_texture(o, ctx, options, slot.texture, slot.drawn_width, slot.drawn_height, kept_matrix,
                     cache.cache_offset.first, cache.cache_offset.second);
        return CacheOutcome::Drawn;
    }

    log_redraw(o, cache, g, ctx);
    // Saved before it is overwritten below; scroll_cache needs the old and the new offset to find
    // the shift.
    const std::pair<std::int32_t, std::int32_t> old_offset = cache.cache_offset;
    // The new drawing state.
    cache.clip =
        g.clipped ? std::optional<std::pair<float, float>>{{float(g.n.tx.get()), float(g.n.ty.get())}} : std::nullopt;
    cache.scale = g.scale;
    cache.matrix[0] = now.a, cache.matrix[1] = now.b, cache.matrix[2] = now.c, cache.matrix[3] = now.d;
    // Under the old rules the whole size is stored, matching what the keep tests compare on the
    // next call.
    cache.width = g.old_rules ? g.whole_width : g.width;
    cache.height = g.old_rules ? g.whole_height : g.height;
    cache.draw_offset = {g.draw_x, g.draw_y};
    cache.region = g.clipped ? std::optional<BitmapCache::Region>{g.window} : std::nullopt;
    // A redraw without scrolling forgets the hairlines; a scroll keeps them (restored below).
    const bool had_hairlines = cache.drew_hairlines, hairlines_were_redrawn = cache.hairlines_redrawn;
    const pennon_display::MeshChoice old_choice = cache.mesh_choice;
    cache.drew_hairlines = false;
    cache.mesh_choice = {};
    // Marks a redraw made for the hairlines, so that redraw_for_hairlines leaves this cache alone
    // afterwards; a full redraw for any other reason allows it again.
    cache.hairlines_redrawn = hairline_redraw;
    // Where the texture's top-left lies from the drawing's origin, in twips (64-bit, saturated).
    const std::int64_t x0 = 20 * (static_cast<std::int64_t>(floor20(g.rect.x_min.get())) + g.draw_x);
    const std::int64_t y0 = 20 * (static_cast<std::int64_t>(floor20(g.rect.y_min.get())) + g.draw_y);
    // A left edge at 210 twips falls in pixel 10; with a filter offset of -4 the texture starts at
    // pixel 6, or 120 twips, and with a translation of 100 the offset is 20.
    const std::int32_t ox = add_saturating(x0, -std::int64_t{g.n.tx.get()});
    const std::int32_t oy = add_saturating(y0, -std::int64_t{g.n.ty.get()});
    cache.cache_offset = {ox, oy};
    pennon_display::CachePlacement placement{
        now.a, now.b, now.c, now.d, g.draw_width, g.draw_height, static_cast<std::uint8_t>(g.unbounded)};
    // The placement is remembered for every redraw, but as `kept_direct` only when the cache was
    // refused, which marks it as drawn without a texture of its own.
    cache.kept_scroll = placement;
    if (g.refused) cache.kept_direct = placement;

    const bool allowed =
        g.draw_width >= 1 && g.draw_height >= 1 && !g.over_limit && ctx.renderer.is_offscreen_supported();
    // No texture can be made and the cache can't be drawn in place either, so the state just
    // written is dropped again.
    if (!allowed && !cache.can_draw_in_place(g.draw_width, g.draw_height, g.unbounded)) {
        cache.clear();
        return CacheOutcome::None;
    }
    std::optional<Matrix> draw_kept;
    if (g.scale < 1) {
        Matrix k;
        k.a = now.a, k.b = now.b, k.c = now.c, k.d = now.d;
        draw_kept = k;
    }
    // Nothing is recorded in this case: the caller draws the object itself, at the offset its
    // texture would have had.
    if (g.refused && g.in_place) {
        in_place.kept = draw_kept;
        in_place.offset_x = ox;
        in_place.offset_y = oy;
        return CacheOutcome::InPlace;
    }

    // An opaque background or an unbounded filter makes the content depend on more than the
    // exposed bands, so such caches are drawn whole, as are those the renderer can't scroll.
    if (may_scroll && !g.refused && allowed && !g.unbounded && !(o.base().rare && o.base().rare->opaque_background) &&
        filters_scroll(g.filters) && ctx.renderer.scrolls_caches()) {
        if (auto scrolled = scroll_cache(o, cache, ctx, g, old_offset, ox, oy)) {
            cache.kept_scroll.reset();
            // The strips cover only part of the cache; hairlines in the shifted part are still
            // there and must go on counting.
            cache.drew_hairlines = cache.drew_hairlines || had_hairlines;
            cache.mesh_choice = old_choice;
            cache.hairlines_redrawn = hairlines_were_redrawn || hairline_redraw;
            draw_texture(o, ctx, options, scrolled->first, scrolled->second.first, scrolled->second.second, draw_kept,
                         ox, oy);
            return CacheOutcome::Drawn;
        }
    }

    // A refused cache with no room for a frame texture is drawn directly:
    // recording its content first would walk the subtree twice, and nested
    // caches refused alike twice again at every level.
    if (g.refused && !frame_texture_has_room(ctx, g.draw_width, g.draw_height, g.unbounded)) return CacheOutcome::None;

    // Step 3: the content recorded with the texture's top-left at the origin.
    pennon_render::Transform recorded;
    recorded.matrix = g.n;
    // The helper is used for its saturation alone: negating -2147483648 doesn't fit in 32 bits and
    // becomes 2147483647.
    recorded.matrix.tx = swf::Twips{add_saturating(-std::int64_t{ox}, 0)};
    recorded.matrix.ty = swf::Twips{add_saturating(-std::int64_t{oy}, 0)};
    recorded.perspective_projection = ctx.transform_stack.transform().perspective_projection;
    auto commands = cache_commands(o, ctx, recorded);

    TextureRequest req;
    req.turn = now;
    req.width = g.draw_width;
    req.height = g.draw_height;
    req.exact = g.unbounded;
    req.allowed = allowed;
    req.direct = g.in_place;
    std::optional<std::pair<pennon_render::BitmapHandle, std::pair<std::uint32_t, std::uint32_t>>> texture;
    // An accepted cache gets a texture that lasts with it, a refused one a texture made for the
    // frame. One branch runs, so the commands are moved once.
    if (!g.refused) texture = cache_texture_for(o, ctx, std::move(commands), req, g.filters);
    else texture = frame_texture_for(o, ctx, std::move(commands), req, g.filters);
    if (!texture) {
        // No texture could be had. An object that looks the same without one still keeps its
        // cache's place; the others are drawn directly.
        if (g.in_place) {
            in_place.kept = draw_kept;
            in_place.offset_x = ox;
            in_place.offset_y = oy;
            return CacheOutcome::InPlace;
        }
        return CacheOutcome::None;
    }
    draw_texture(o, ctx, options, texture->first, texture->second.first, texture->second.second, draw_kept, ox, oy);
    return CacheOutcome::Drawn;
}

}  // namespace pennon_render_display
