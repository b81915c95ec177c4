// Slack, kept-texture matrices, scrolling filters and the cache settings.
#include "core/render_display/cache_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {

namespace {

// Works out, from plain numbers, whether a kept cache texture can be used again, with which
// matrix, and how much of an object a cache covers. Coordinates are 32-bit twips; the sums and
// products on them are widened to 64-bit integers or doubles and brought back through saturating
// helpers, so far-off objects end up at the limit rather than wrapping. The filter check reduces a
// filter list to a blur test on each axis. The geometry functions keep no state and can be called
// in any order; only the two settings at the end hold a value, fixed at their first read.
constexpr const char* kCacheMathTarget = "pennon_core::display_object::cache_admission";

std::optional<double> parse_number(const char* value) {
    if (!value) return std::nullopt;
    const std::string text(value);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "0.1x" and "0.1 " are both rejected because strtod stops
    // before the end. It does accept "nan" and "inf", which the caller has to deal with.
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return v;
}

double parse_clamped(const char* value, double fallback, double hi) {
    const auto v = parse_number(value);
    if (!v) return fallback;
    // Tested before the clamp, since every comparison with NaN is false and std::clamp would hand
    // the NaN back. Infinity needs no such test: it clamps to hi, and a negative number clamps to
    // 0.
    if (std::isnan(*v)) return 0;
    return std::clamp(*v, 0.0, hi);
}

// Doubles n until radius / (2n) falls below t, then accepts only small n. With one pass t is 8 and
// n may reach 2, so radii below 32 scroll: 16 gives n = 2, while 32 gives n = 4 and fails. With
// more passes t is 6 and n must stay 1, so 12 already fails.
bool blur_scrolls(double radius, unsigned passes) {
    if (radius <= 8) return true;
    const double t = passes == 1 ? 8.0 : 6.0;
    double n = 1;
    while (t <= radius / (n * 2)) n *= 2;
    return n == 1 || (passes == 1 && n <= 2);
}

// No passes means no blur, so any radius scrolls. Otherwise both axes must pass, as one failing
// axis is enough to make the output depend on where the region lies.
bool blurs_scroll(swf::Fixed16 x, swf::Fixed16 y, unsigned passes) {
    if (passes == 0) return true;
    const double bx = std::min(x.to_f64(), 255.0), by = std::min(y.to_f64(), 255.0);
    return blur_scrolls(bx, passes) && blur_scrolls(by, passes);
}

}  // namespace

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp must come before the
// cast, because converting a double outside the 32-bit range is undefined; NaN would pass through
// the clamp, so it is turned into 0 first.
std::int32_t round_even_saturating(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

std::int32_t add_saturating(std::int64_t a, std::int64_t b, std::int64_t c) {
    const std::int64_t s = a + b + c;  // three 32-bit values never overflow 64 bits
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Finds the matrix E that maps a point's old position to its displacement, then bounds the
// displacement over the box by summing absolute row terms. Going from the identity to a scale of
// 1.01, a box 20 pixels wide moves by at most 0.2 and passes a slack of 0.25; one 30 pixels wide
// moves by 0.3 and fails.
bool turn_within_slack(const Turn& old, const Turn& now, double width, double height, double slack) {
    // Written as a negation so that a NaN slack is refused too.
    if (!(slack > 0)) return false;
    const double det = double(old.a) * old.d - double(old.b) * old.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
    // Inverse of the old matrix (columns (a, b) and (c, d)).
    const double ia = old.d / det, ib = -old.b / det, ic = -old.c / det, id = old.a / det;
    const double da = double(now.a) - old.a, db = double(now.b) - old.b, dc = double(now.c) - old.c,
                 dd = double(now.d) - old.d;
    // E = (new - old) * old^-1; element (row, column).
    const double e00 = da * ia + dc * ib, e01 = da * ic + dc * id;
    const double e10 = db * ia + dd * ib, e11 = db * ic + dd * id;
    const double mx = width * std::fabs(e00) + height * std::fabs(e01);
    const double my = width * std::fabs(e10) + height * std::fabs(e11);
    return std::isfinite(mx) && std::isfinite(my) && mx <= slack && my <= slack;
}

std::pair<pennon_render::Matrix, bool> cached_bitmap_matrix(const pennon_render::Matrix& n,
                                                            const std::optional<pennon_render::Matrix>& kept,
                                                            std::int32_t ox, std::int32_t oy) {
    pennon_render::Matrix out;
    // No correction is needed when the texture was drawn unscaled, or under the same 2x2 part with
    // no translation. The 2x2 part is compared exactly, so the smallest change takes the
    // correcting path below.
    const bool plain = !kept || (kept->tx.get() == 0 && kept->ty.get() == 0 && kept->a == n.a && kept->b == n.b &&
                                 kept->c == n.c && kept->d == n.d);
    const float det = plain ? 0.0f : kept->a * kept->d - kept->b * kept->c;
    // A kept matrix that is nearly singular has no usable inverse, so it falls back to placing the
    // texture by its offset alone and reports no correction.
    if (plain || std::fabs(det) <= 1.1920929e-7f) {
        out.tx = swf::Twips{add_saturating(n.tx.get(), ox)};
        out.ty = swf::Twips{add_saturating(n.ty.get(), oy)};
        return {out, false};
    }
    const auto& k = *kept;
    const double kd = double(k.a) * k.d - double(k.b) * k.c;
    const double ia = k.d / kd, ib = -k.b / kd, ic = -k.c / kd, id = k.a / kd;
    // M = N * K^-1.
    const double ma = n.a * ia + n.c * ib, mb = n.b * ia + n.d * ib;
    const double mc = n.a * ic + n.c * id, md = n.b * ic + n.d * id;
    // (u, w) is the translation of the inverse of K. N's 2x2 part carries it to (p, q), and M
    // carries the texture's corner to (r, s); the final translation is N's own plus both. With K a
    // scale of 2 without translation, N a scale of 3 with tx 100, and ox 40: M scales by 1.5, p is
    // 0, r is 60 and tx becomes 160.
    const double u = round_even_saturating(-(ia * k.tx.get() + ic * k.ty.get()));
    const double w = round_even_saturating(-(ib * k.tx.get() + id * k.ty.get()));
    const std::int32_t p = round_even_saturating(n.a * u + n.c * w);
    const std::int32_t q = round_even_saturating(n.b * u + n.d * w);
    const std::int32_t r = round_even_saturating(ma * ox + mc * oy);
    const std::int32_t s = round_even_saturating(mb * ox + md * oy);
    out.a = static_cast<float>(ma);
    out.b = static_cast<float>(mb);
    out.c = static_cast<float>(mc);
    out.d = static_cast<float>(md);
    out.tx = swf::Twips{add_saturating(n.tx.get(), p, r)};
    out.ty = swf::Twips{add_saturating(n.ty.get(), q, s)};
    return {out, true};
}

// One filter that fails decides for the whole list, and an empty list scrolls. Colour matrices
// work pixel by pixel and always pass; shadows and glows depend on their blur alone; filter types
// not named here are refused, so a new type is not scrolled until it is added.
bool filters_scroll(const std::vector<pennon_render::Filter>& filters) {
    for (const auto& f : filters) {
        const bool ok = std::visit(
            [](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, swf::types::ColorMatrixFilter>) {
                    return true;
                } else if constexpr (std::is_same_v<T, swf::types::BlurFilter>) {
                    return blurs_scroll(v.blur_x, v.blur_y, v.flags.num_passes());
                } else if constexpr (std::is_same_v<T, swf::types::DropShadowFilter> ||
                                     std::is_same_v<T, swf::types::GlowFilter>) {
                    return blurs_scroll(v.blur_x, v.blur_y, v.flags.num_passes());
                } else {
                    return false;
                }
            },
            f.value);
        if (!ok) return false;
    }
    return true;
}

namespace {

// Rounds outwards to whole pixels, counting pixels touched rather than length: from -1 to 21 twips
// is 22 twips long but touches 3 pixels.
double pixel_extent(std::int64_t lo, std::int64_t hi) {
    return std::ceil(static_cast<double>(hi) / swf::Twips::kTwipsPerPixel) -
           std::floor(static_cast<double>(lo) / swf::Twips::kTwipsPerPixel);
}

}  // namespace

bool old_swf_clips(std::uint8_t version, const swf::Rectangle<swf::Twips>& bounds,
                   const std::vector<pennon_render::Filter>& filters, float sx, float sy, float s, float c) {
    swf::Rectangle<swf::Twips> b = bounds;
    if (s < 1) {
        auto scaled = [s](std::int32_t v) { return swf::Twips{round_even_saturating(double(float(v) * s))}; };
        b = {scaled(bounds.x_min.get()), scaled(bounds.x_max.get()), scaled(bounds.y_min.get()),
             scaled(bounds.y_max.get())};
    }
    // The filters' growth is measured on a single pixel, 20 twips square, and the 1 subtracted
    // below takes that pixel out again: if the filters grow it to 11 pixels, they add 10 to the
    // object's extent.
    swf::Rectangle<swf::Twips> grown{swf::Twips{0}, swf::Twips{20}, swf::Twips{0}, swf::Twips{20}};
    for (auto f : filters) {
        f.scale(sx * c, sy * c);
        grown = f.calculate_dest_rect(grown);
    }
    const double w =
        (pixel_extent(b.x_min.get(), b.x_max.get()) + pixel_extent(grown.x_min.get(), grown.x_max.get()) - 1) / c;
    const double h =
        (pixel_extent(b.y_min.get(), b.y_max.get()) + pixel_extent(grown.y_min.get(), grown.y_max.get()) - 1) / c;
    // Needed for versions above 12, which would otherwise reach the final return and accept a NaN
    // size.
    if (std::isnan(w) || std::isnan(h)) return false;
    if (version <= 9) return w <= 2880 && h <= 2880;
    // The area limit binds before both sides reach 8191: 8191 x 2048 fits, 8191 x 2049 does not.
    if (version <= 12) return w <= 8191 && h <= 8191 && w * h <= 16777215;
    return true;
}

std::optional<swf::Rectangle<swf::Twips>> old_clip_widened(const swf::Rectangle<swf::Twips>& f,
                                                           const swf::Rectangle<swf::Twips>& c) {
    const double cw = pixel_extent(c.x_min.get(), c.x_max.get()), ch = pixel_extent(c.y_min.get(), c.y_max.get());
    if (std::max(cw, ch) > 1024) return c;
    const bool wide = pixel_extent(f.x_min.get(), f.x_max.get()) > 1024;
    const bool tall = pixel_extent(f.y_min.get(), f.y_max.get()) > 1024;
    if (!wide && !tall) return std::nullopt;
    // A window of 1025 pixels centred on what the screen needs, inside the object.
    auto window = [](std::int32_t fmin, std::int32_t fmax, std::int32_t cmin, std::int32_t cmax) {
        if (std::int64_t{fmax} - fmin < 20501) return std::pair{fmin, fmax};
        // The centre is the sum of two halves, less half the window's 20500 twips. The clamp's
        // bounds can't cross, as shorter spans returned above. For an object from 0 to 40000 and a
        // need of 30000 to 36000, the start 22750 is pulled back to 19500, so the window ends at
        // the object's edge.
        const std::int64_t start =
            std::clamp<std::int64_t>(std::int64_t{cmin / 2} + cmax / 2 - 10250, fmin, std::int64_t{fmax} - 20500);
        return std::pair{static_cast<std::int32_t>(start), static_cast<std::int32_t>(start + 20500)};
    };
    const auto [wx0, wx1] = window(f.x_min.get(), f.x_max.get(), c.x_min.get(), c.x_max.get());
    const auto [wy0, wy1] = window(f.y_min.get(), f.y_max.get(), c.y_min.get(), c.y_max.get());
    const swf::Rectangle<swf::Twips> a{swf::Twips{wx0}, swf::Twips{wx1}, c.y_min, c.y_max};
    const swf::Rectangle<swf::Twips> b{c.x_min, c.x_max, swf::Twips{wy0}, swf::Twips{wy1}};
    if (wide && !tall) return a;
    if (tall && !wide) return b;
    auto area = [](const swf::Rectangle<swf::Twips>& r) {
        return double(std::int64_t{r.x_max.get()} - r.x_min.get()) *
               double(std::int64_t{r.y_max.get()} - r.y_min.get());
    };
    // When both sides are too long only one axis is widened, whichever gives the smaller region,
    // with ties going to the horizontal one. A need of 200 x 100 pixels gives 1025 x 100 against
    // 200 x 1025, so the first is taken.
    return area(b) >= area(a) ? a : b;
}

std::optional<NestedClip> nested_clip(const swf::Rectangle<swf::Twips>& f, const swf::Rectangle<swf::Twips>& v,
                                      double reach_x, double reach_y, double k) {
    constexpr std::int32_t kInvalid = 134217727;
    if (f.x_min.get() == kInvalid || v.x_min.get() == kInvalid) return std::nullopt;
    // The growth is floored to whole pixels: a view 550 pixels wide with k = 0.1 grows by 55 on
    // each side. With a filter reach of 3.5 the clip's margin is then 59 pixels, while the keep
    // rectangle uses the 55 alone.
    const double gx = std::floor(k * ((double(v.x_max.get()) - v.x_min.get()) / swf::Twips::kTwipsPerPixel));
    const double gy = std::floor(k * ((double(v.y_max.get()) - v.y_min.get()) / swf::Twips::kTwipsPerPixel));
    auto margin = [](double reach, double g) {
        const double m = std::ceil(reach + g) * swf::Twips::kTwipsPerPixel;
        if (std::isnan(m)) return std::int64_t{0};
        return std::int64_t{static_cast<std::int32_t>(std::clamp(m, -2147483648.0, 2147483647.0))};
    };
    const std::int64_t mx = margin(reach_x, gx), my = margin(reach_y, gy);
    auto twips = [](std::int64_t t) {
        return swf::Twips{static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX))};
    };
    const swf::Rectangle<swf::Twips> clip{twips(std::max(v.x_min.get() - mx, std::int64_t{f.x_min.get()})),
                                          twips(std::min(v.x_max.get() + mx, std::int64_t{f.x_max.get()})),
                                          twips(std::max(v.y_min.get() - my, std::int64_t{f.y_min.get()})),
                                          twips(std::min(v.y_max.get() + my, std::int64_t{f.y_max.get()}))};
    auto area = [](const swf::Rectangle<swf::Twips>& r) {
        // A view lying outside the object leaves a clip whose maximum is below its minimum;
        // counting that side as 0 stops two negative sides from multiplying into a positive area.
        const double w = std::max(0.0, (double(r.x_max.get()) - r.x_min.get()) / swf::Twips::kTwipsPerPixel);
        const double h = std::max(0.0, (double(r.y_max.get()) - r.y_min.get()) / swf::Twips::kTwipsPerPixel);
        return w * h;
    };
    // An object of 1000 square pixels with a clip of 800 is not clipped, as it must be strictly
    // larger than 1.25 times the clip. The floor of 1 keeps an empty clip from making tiny objects
    // count as worth clipping.
    if (!(area(f) > std::max(area(clip), 1.0) * 1.25)) return std::nullopt;
    const auto kx = static_cast<std::int64_t>(gx * swf::Twips::kTwipsPerPixel),
               ky = static_cast<std::int64_t>(gy * swf::Twips::kTwipsPerPixel);
    // Unlike the clip, this rectangle is not cut to the object, so it may reach past the object's
    // edges.
    const swf::Rectangle<swf::Twips> keep{twips(v.x_min.get() - kx), twips(v.x_max.get() + kx),
                                          twips(v.y_min.get() - ky), twips(v.y_max.get() + ky)};
    return NestedClip{clip, keep, gx > 0 || gy > 0};
}

double parse_cache_clip(const char* value) { return parse_clamped(value, 0.1, 4.0); }
double parse_cache_slack(const char* value) { return parse_clamped(value, 0.25, 1.0); }

double cache_clip() {
    // The static's initialiser runs once even when threads race for it, so the message is logged
    // once and a later change of the switch has no effect.
    static const double value = [] {
        const double v = parse_cache_clip(pennon::read_switch("PENNON_CACHE_CLIP"));
        if (v > 0)
            PENNON_INFO(kCacheMathTarget,
                        "Caches of objects reaching well past the screen cover what's on it and {}% around, inside a "
                        "cache what lands in its texture and {}% around (PENNON_CACHE_CLIP=0 switches this off: they "
                        "are drawn whole)",
                        100 * v, 100 * v);
        else
            PENNON_INFO(kCacheMathTarget,
                        "PENNON_CACHE_CLIP=0: clipping caches to the screen and a margin is switched off; caches are "
                        "drawn whole up to what Flash Player 10 draws, on the stage or inside a cache");
        return v;
    }();
    return value;
}

double cache_slack() {
    static const double value = [] {
        const double v = parse_cache_slack(pennon::read_switch("PENNON_CACHE_SLACK"));
        if (v > 0)
            PENNON_INFO(kCacheMathTarget,
                        "Caches are kept through turn and scale changes that move their contents by less than {} px "
                        "(PENNON_CACHE_SLACK=0 draws them again at any change)",
                        v);
        else PENNON_INFO(kCacheMathTarget, "Caches are drawn again at any turn or scale change (PENNON_CACHE_SLACK=0)");
        return v;
    }();
    return value;
}

}  // namespace pennon_render_display
