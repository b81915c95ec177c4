// Blend layers and alpha masks of the path rasteriser: grouped commands drawn
// into a fresh transparent layer, then composited onto the layer below.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/panic.hpp"
#include "base/switches.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/path/draw.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software::raster {

namespace pr = pennon_render;
using Clock = std::chrono::steady_clock;

namespace {

// The widest layer that is made: at four bytes a pixel a row takes 2147483644 bytes, which still
// fits a signed 32-bit number.
constexpr std::int64_t WIDTH_MOST = 536870911;

// Converting a double outside the integer's range is undefined, so the ends are caught first and
// NaN becomes 0.
std::int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Indexed by the blend mode's number, so the order must match the enumeration. Used only for trace
// text.
constexpr std::string_view MODE_NAMES[] = {"Normal", "Layer",      "Multiply", "Screen",   "Lighten",
                                           "Darken", "Difference", "Add",      "Subtract", "Invert",
                                           "Alpha",  "Erase",      "Overlay",  "HardLight"};

// The rasteriser's mode of a blend it composites itself; none for the manual ones.
std::optional<Mode> raster_mode(pr::BlendMode m) {
    switch (m) {
        case pr::BlendMode::Normal:
        case pr::BlendMode::Layer: return Mode::SourceOver;
        case pr::BlendMode::Multiply: return Mode::Multiply;
        case pr::BlendMode::Screen: return Mode::Screen;
        case pr::BlendMode::Lighten: return Mode::Lighten;
        case pr::BlendMode::Darken: return Mode::Darken;
        case pr::BlendMode::Difference: return Mode::Difference;
        case pr::BlendMode::Add: return Mode::Plus;
        case pr::BlendMode::Overlay: return Mode::Overlay;
        case pr::BlendMode::HardLight: return Mode::HardLight;
        case pr::BlendMode::Subtract:
        case pr::BlendMode::Invert:
        case pr::BlendMode::Alpha:
        case pr::BlendMode::Erase: return std::nullopt;
    }
    return std::nullopt;
}

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values outside 0 to 1, such as a
// negative difference, are clamped first.
std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f, 0.0f, 255.0f));
}

struct Area {
    std::int64_t left, top, width, height;
};
std::string area_text(const Area& a) { return fmt::format("({}, {}, {}, {})", a.left, a.top, a.width, a.height); }

}  // namespace

std::array<std::uint8_t, 4> manual_pixel(const std::array<std::uint8_t, 4>& sb, const std::array<std::uint8_t, 4>& db,
                                         pr::BlendMode mode) {
    constexpr float k = 1.0f / 255.0f;
    const float sa = sb[3] * k, da = db[3] * k;
    // The coverage of source over backdrop, used as the resulting alpha by Subtract and Invert.
    // Alpha and Erase instead scale the backdrop's alpha along with its colours, which keeps the
    // pixel premultiplied.
    const float a = sa + da * (1.0f - sa);
    std::array<std::uint8_t, 4> r = db;
    // A source pixel of zero alpha leaves the backdrop untouched in all modes but Subtract, which
    // goes through the formula.
    if (mode != pr::BlendMode::Subtract && sb[3] == 0) return r;
    for (int c = 0; c < 4; ++c) {
        const float s = sb[c] * k, d = db[c] * k;
        float v = d;
        switch (mode) {
            // With both pixels opaque, backdrop 200 minus source 50 gives 150.
            case pr::BlendMode::Subtract: v = c == 3 ? a : d - s; break;
            // The first two terms keep what only one of the pixels covers; the last inverts the
            // backdrop where both do. With both opaque only da - d is left, so 200 becomes 55.
            case pr::BlendMode::Invert: v = c == 3 ? a : d * (1.0f - sa) + s * (1.0f - da) + sa * (da - d); break;
            case pr::BlendMode::Alpha: v = d * sa; break;
            case pr::BlendMode::Erase: v = d * (1.0f - sa); break;
            default: return db;
        }
        r[c] = to_byte(v);
    }
    return r;
}

void composite_manual(Surface& parent, const Surface& child, std::int32_t dx, std::int32_t dy, pr::BlendMode mode,
                      const CoverageMask* mask) {
    const std::int64_t pw = parent.width(), ph = parent.height();
    // The overlap is found in 64 bits so that offset plus size can't wrap. At dx -2, a child 10
    // wide over a parent 6 wide covers columns 0 to 5 and is read from its column 2 on.
    const std::int64_t x0 = std::max<std::int64_t>(dx, 0),
                       x1 = std::min<std::int64_t>(std::int64_t{dx} + child.width(), pw);
    const std::int64_t y0 = std::max<std::int64_t>(dy, 0),
                       y1 = std::min<std::int64_t>(std::int64_t{dy} + child.height(), ph);
    if (x0 >= x1 || y0 >= y1) return;
    std::uint8_t* pd = parent.data().data();
    const std::uint8_t* cd = child.data().data();
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::uint32_t m =
                mask ? mask->at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) : 255u;
            if (m == 0) continue;
            std::uint8_t* d = pd + (y * pw + x) * 4;
            const std::uint8_t* s = cd + ((y - dy) * std::int64_t{child.width()} + (x - dx)) * 4;
            const std::array<std::uint8_t, 4> before{d[0], d[1], d[2], d[3]};
            std::array<std::uint8_t, 4> r = manual_pixel({s[0], s[1], s[2], s[3]}, before, mode);
            // Partial coverage mixes the result with the old pixel: at mask 128, a result of 100
            // over 200 gives (12800 + 25400) / 255 = 149.
            if (m < 255)
                for (int c = 0; c < 4; ++c) r[c] = static_cast<std::uint8_t>((r[c] * m + before[c] * (255 - m)) / 255);
            std::copy(r.begin(), r.end(), d);
        }
    }
}

void Draw::blend(pr::CommandList commands, pr::RenderBlendMode mode, swf::Rectangle<swf::Twips> bounds) {
    // Shader blends fall back to plain drawing. Like Normal, they run straight in the current
    // layer without a group of their own.
    if (mode.is_shader()) {
        warn_once(*warned, "Pixel Bender blend shaders");
        std::move(commands).execute(*this);
        return;
    }
    if (mode.builtin == pr::BlendMode::Normal) {
        std::move(commands).execute(*this);
        return;
    }
    // Two pixels of margin are added outside the rounded bounds: 10.5 to 20.25 becomes 8 to 23.
    const std::int64_t x0 = saturate(std::floor(bounds.x_min.to_pixels()) - 2);
    const std::int64_t y0 = saturate(std::floor(bounds.y_min.to_pixels()) - 2);
    const std::int64_t x1 = saturate(std::ceil(bounds.x_max.to_pixels()) + 2);
    const std::int64_t y1 = saturate(std::ceil(bounds.y_max.to_pixels()) + 2);
    // Copied out as numbers, because a reference to the current layer might not survive the push
    // below.
    Area under;
    {
        const Layer& cur = top();
        under = {cur.origin[0], cur.origin[1], cur.surface.width(), cur.surface.height()};
    }
    Area area = under;
    // Empty bounds on whole pixels come out exactly 4 wide from the margins alone. Such bounds say
    // nothing about the content, so the group then gets the whole area of the current layer.
    if (x1 - x0 > 4 && y1 - y0 > 4) {
        const std::int64_t l = std::max(x0, under.left), t = std::max(y0, under.top);
        const std::int64_t r = std::min(x1, under.left + under.width), b = std::min(y1, under.top + under.height);
        if (r <= l || b <= t) return;  // wholly outside: dropped undrawn
        area = {l, t, r - l, b - t};
    }
    if (tally && pennon::read_switch("PENNON_SW_TRACE_BLEND"))
        std::fputs(fmt::format("SW blend {} bounds ({},{})-({},{}) layer {} whole {}\n",
                               MODE_NAMES[static_cast<std::size_t>(mode.builtin)], x0, y0, x1, y1, area_text(area),
                               area_text(under))
                       .c_str(),
                   stderr);
    // Keeps the casts to 32 bits lossless. A group that is too large, or whose pixels can't be
    // allocated, is dropped with its commands.
    if (area.width < 1 || area.width > WIDTH_MOST || area.height < 1 || area.height > 0xFFFFFFFFll) return;
    auto pixels = Surface::zeroed(static_cast<std::uint32_t>(area.width), static_cast<std::uint32_t>(area.height));
    if (!pixels) return;

    stages::Scope timer(stages::Stage::Layers);
    // The new layer takes the area's corner as its origin, so the group's matrices need no change.
    // It starts without masks; those of the layer below act once, at the composite.
    layers.emplace_back(std::move(*pixels), std::array<std::int32_t, 2>{static_cast<std::int32_t>(area.left),
                                                                        static_cast<std::int32_t>(area.top)});
    std::move(commands).execute(*this);
    if (layers.empty()) pennon::panic("The layer pushed");
    // Nested groups remove the layers they push, so the last one is this group's again.
    Layer child = std::move(layers.back());
    layers.pop_back();
    child.canvas = Canvas();  // cairo lets go of the child's pixels

    const auto start = tally ? Clock::now() : Clock::time_point{};
    Layer& parent = top();
    // Both origins are in the target's coordinates: an area starting at 30 in a parent whose
    // origin is 10 lands at column 20.
    const std::int32_t dx = static_cast<std::int32_t>(area.left - parent.origin[0]);
    const std::int32_t dy = static_cast<std::int32_t>(area.top - parent.origin[1]);
    if (const auto m = raster_mode(mode.builtin)) {
        parent.canvas_of().draw_pixmap(child.surface, dx, dy, 1.0f, *m, parent.top_mask());
    } else {
        // The manual modes write the pixels behind cairo's back. Its pending drawing must be
        // flushed first, and it must be told of the change afterwards, or it could work from stale
        // contents.
        parent.canvas.flush();
        composite_manual(parent.surface, child.surface, dx, dy, mode.builtin, parent.top_mask());
        parent.canvas.mark_dirty();
    }
    if (tally) tally->layers.add(1, micros_between(start, Clock::now()));
    timer.end(static_cast<std::uint64_t>(area.width) * static_cast<std::uint64_t>(area.height));
}

void Draw::render_alpha_mask(pr::CommandList maskee, pr::CommandList mask_list) {
    stages::Scope timer(stages::Stage::Layers);
    std::array<std::int32_t, 2> origin;
    std::uint32_t w, h;
    {
        const Layer& cur = top();
        origin = cur.origin;
        w = cur.surface.width();
        h = cur.surface.height();
    }
    if (w > WIDTH_MOST) return;
    // Both surfaces are made before either layer is pushed, so a failed allocation returns with
    // the stack as it was.
    auto first = Surface::zeroed(w, h);
    if (!first) return;
    auto second = Surface::zeroed(w, h);
    if (!second) return;

    // The maskee goes in first and the mask above it, so they are taken off in reverse. Sharing
    // one size and origin makes equal byte positions the same pixel.
    layers.emplace_back(std::move(*first), origin);
    std::move(maskee).execute(*this);
    layers.emplace_back(std::move(*second), origin);
    std::move(mask_list).execute(*this);
    if (layers.empty()) pennon::panic("mask layer");
    Layer mask = std::move(layers.back());
    layers.pop_back();
    if (layers.empty()) pennon::panic("maskee layer");
    Layer content = std::move(layers.back());
    layers.pop_back();
    // Both canvases are released before the pixels are read and changed directly.
    mask.canvas = Canvas();
    content.canvas = Canvas();

    // The maskee scaled by the mask's alpha stays premultiplied.
    std::span<std::uint8_t> px = content.surface.data();
    const std::span<const std::uint8_t> alpha = mask.surface.data();
    const std::size_t n = std::min(px.size(), alpha.size()) / 4;
    for (std::size_t i = 0; i < n; ++i) {
        // Only the mask's alpha counts, not its colours. At alpha 128, an opaque maskee channel of
        // 200 becomes 100 and its alpha 128.
        const std::uint32_t a = alpha[4 * i + 3];
        for (int c = 0; c < 4; ++c) px[4 * i + c] = mul_div255(px[4 * i + c], a);
    }
    Layer& below = top();
    // No offset is needed, as the content has the same origin as the layer below. That layer's own
    // mask still applies.
    below.canvas_of().draw_pixmap(content.surface, 0, 0, 1.0f, Mode::SourceOver, below.top_mask());
    timer.end(std::uint64_t{w} * h);
}

}  // namespace pennon_render_software::raster
