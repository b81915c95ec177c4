/*
 * Turns movie sizes and screen limits into whole-pixel window sizes and pane edges. The arithmetic
 * runs in doubles, where missing or zero sizes may give NaN or infinity, and these are caught
 * before the conversion back to integers. fitted_size picks a size from the movie, kept_size_ask
 * from a remembered one, and layout_panes divides the width that results.
 */
#include "desktop/window/fitting.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/log.hpp"

namespace pennon_window {
namespace {

constexpr const char* kFittingLog = "pennon_desktop::app";

// The negated test sends NaN to 0 along with zero and negatives. The cap matters because casting a
// double beyond the 32-bit range is undefined.
std::uint32_t saturate(double v) {
    if (!(v > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(v, 4294967295.0));
}
std::uint32_t sat_round(double v) { return saturate(std::round(v)); }

}  // namespace

Panes layout_panes(std::uint32_t width, std::uint32_t height, double height_offset, std::optional<SizeF> main,
                   std::optional<SizeF> side) {
    const std::uint32_t h = sat_round(std::max(static_cast<double>(height) - height_offset, 0.0));
    const std::uint32_t w = width;
    const double wd = w;
    Panes out;
    // A companion without a positive size is treated as not shown.
    if (side && !(side->first > 0 && side->second > 0)) side.reset();
    std::uint32_t a = 0, b = w, c = w;
    if (side) {
        const double ca = side->first / side->second;
        if (main && main->first > 0 && main->second > 0) {
            const double ma = main->first / main->second;
            // Both movies get one common height e, limited by the area's height and by the width
            // their aspects need together. For 1000 × 400 with aspects 1.5 and 0.5, e is 400, the
            // widths are 600 and 200, and the margin is 100: edges 100, 700 and 900.
            double e = std::min(static_cast<double>(h), wd / (ma + ca));
            if (std::isnan(e)) e = h;
            const double mpw = ma * e, cpw = ca * e;
            const double m = std::max((wd - mpw - cpw) * 0.5, 0.0);
            a = std::min(w, sat_round(m));
            // Edges are rounded, not widths, so the panes share the edge b with no gap or overlap.
            b = std::min(w, sat_round(m + mpw));
            c = std::min(w, sat_round(m + mpw + cpw));
        } else {
            // With no main size to share by, the companion takes its width at full height, but at
            // most half the window: aspect 1.5 at 1000 × 600 wants 900 and gets 500.
            double sw = std::min(ca * h, wd * 0.5);
            if (std::isnan(sw)) sw = ca * h;
            const std::uint32_t side_w = std::min(w, sat_round(sw));
            a = 0;
            b = w - side_w;
            c = w;
        }
    }
    auto frac = [&](std::uint32_t px) { return w == 0 ? 0.0 : px / wd; };
    // The pixel width stays at least 1 even when the edges meet, and a window of width 0 gets the
    // fractions 0 to 1 instead of a division by zero.
    Pane p0{frac(a), w == 0 ? 1.0 : frac(b), std::max<std::uint32_t>(b - a, 1), h};
    if (w == 0) p0.start = 0;
    out.main = p0;
    if (side) {
        Pane p1{w == 0 ? 0.0 : frac(b), w == 0 ? 1.0 : frac(c), std::max<std::uint32_t>(c - b, 1), h};
        out.side = p1;
    }
    return out;
}

Size fitted_size(const FitInput& in) {
    const double s = in.scale;
    const double h0 = in.height_offset;
    const double mw = in.movie ? in.movie->first : 0, mh = in.movie ? in.movie->second : 0;
    double bw = mw;
    // The companion is scaled to the movie's height: 800 × 600 beside 200 × 300 gives 800 + 400 =
    // 1200.
    if (in.companion) bw = in.companion->second > 0 ? mw + in.companion->first * mh / in.companion->second : mw;
    double tw, th;
    // Asked sizes are used without the scale. One side alone gives the other by aspect: width 600
    // for a 1200 × 600 pair gives height 300.
    if (in.width && in.height) {
        tw = *in.width;
        th = *in.height;
    } else if (in.width) {
        tw = *in.width;
        th = mh * *in.width / bw;
    } else if (in.height) {
        tw = bw * *in.height / mh;
        th = *in.height;
    } else {
        tw = bw * s;
        th = mh * s;
    }
    // With no movie the divisions above can be 0/0, which becomes 1 here.
    tw = std::isnan(tw) ? 1 : std::max(tw, 1.0);
    th = std::isnan(th) ? 1 : std::max(th, 1.0);
    double w, h;
    if (in.work_area) {
        // Frame and bars don't shrink with the movie, so they come off first. For 1600 × 1200 in a
        // 1280 × 1000 area with a 0 × 40 frame and 60 of bars, the factors are 0.8 and 0.75; the
        // smaller gives 1200 × 960, bars included.
        const double kw = (in.work_area->first - in.frame.first) / tw;
        const double kh = (in.work_area->second - in.frame.second - h0) / th;
        double k = std::isnan(kw) ? kh : std::isnan(kh) ? kw : std::min(kw, kh);
        k = std::min(k, 1.0);
        // An area with no room left gives a factor of 0 or less; the size is then left unshrunk
        // for the bounds below.
        if (!(k > 0)) k = 1;
        w = saturate(std::max(std::round(tw * k), 1.0));
        h = std::max(std::round(th * k) + h0, 1.0);
    } else {
        w = sat_round(tw);
        h = std::round(th) + h0;
    }
    // Crossed bounds (displays narrower than the minimum): the minimum wins.
    const double min_w = in.min_logical.first * s, min_h = in.min_logical.second * s;
    w = std::max(std::min(w, static_cast<double>(in.largest.first)), min_w);
    h = std::max(std::min(h, static_cast<double>(in.largest.second)), min_h);
    return {sat_round(w), sat_round(h)};
}

std::optional<Size> kept_size_ask(SizeF kept, bool maximized, const FitInput& in) {
    double room_w = in.largest.first, room_h = in.largest.second;
    if (in.work_area) {
        room_w = std::max(in.work_area->first - in.frame.first, 0.0);
        room_h = std::max(in.work_area->second - in.frame.second, 0.0);
    }
    const double s = std::isfinite(in.scale) && in.scale > 0 ? in.scale : 1.0;
    // The smallest size is logical too: at scale 1.5 it is 720 × 450.
    const std::uint32_t min_w = sat_round(480 * s), min_h = sat_round(300 * s);
    if (min_w > room_w || min_h > room_h) {
        const std::string screen =
            in.work_area ? fmt::format("{}x{}", in.work_area->first, in.work_area->second) : std::string("unknown");
        PENNON_WARN(kFittingLog,
                    "Window: the size kept for this movie, {}x{} logical, isn't restored: the screen ({}, largest "
                    "{}x{}) has no room for the smallest",
                    kept.first, kept.second, screen, in.largest.first, in.largest.second);
        return std::nullopt;
    }
    // A kept value that isn't finite becomes the minimum. Raising hi to lo keeps the clamp's
    // bounds in order.
    auto side = [&](double v, std::uint32_t lo, double hi) -> std::uint32_t {
        if (!std::isfinite(v)) return lo;
        return static_cast<std::uint32_t>(std::clamp<double>(sat_round(v * s), lo, std::max<double>(hi, lo)));
    };
    const Size ask{side(kept.first, min_w, room_w), side(kept.second, min_h, room_h)};
    // The maximized flag changes only this message, not the size returned.
    PENNON_INFO(kFittingLog, "Window: the size kept for this movie, {}x{} logical, asked as {}x{}{}", kept.first,
                kept.second, ask.first, ask.second, maximized ? ", maximized" : "");
    return ask;
}

}  // namespace pennon_window
