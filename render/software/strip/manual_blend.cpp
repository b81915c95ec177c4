/*
 * Composites blend groups on the CPU. A group's commands run on a nested handler with a context of
 * its own, which is rasterized to a picture. That picture is then either combined byte by byte
 * with everything drawn so far, or painted back into the live context as an image, through a blend
 * layer where the mode needs one. The first way rasterizes the handler's own context and replaces
 * it, so it can run only while no layer is open there. Both ways close the nested handler's
 * pending run before rasterizing, for the same reason.
 */
#include "render/software/strip/manual_blend.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/switches.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/strip/sdraw.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software::raster {

bool is_manual_blend() {
    static const bool on = pennon::read_switch("PENNON_EXACT_BLEND") != nullptr;
    return on;
}

}  // namespace pennon_render_software::raster

namespace pennon_render_software::strata {

namespace pr = pennon_render;
namespace sc = strata_common;

// The search ends at a group with another builtin mode: an Alpha inside a Multiply group answers
// false, while one inside a Normal or shader group is found.
bool has_alpha_or_erase(const pr::Command& command) {
    const auto* b = std::get_if<pr::cmd::Blend>(&command);
    if (!b) return false;
    if (!b->mode.is_shader()) {
        if (b->mode.builtin == pr::BlendMode::Alpha || b->mode.builtin == pr::BlendMode::Erase) return true;
        if (b->mode.builtin != pr::BlendMode::Normal) return false;
    }
    if (!b->commands) return false;
    return std::ranges::any_of(b->commands->commands(), [](const pr::Command& c) { return has_alpha_or_erase(c); });
}

namespace {

std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::min(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f, 255.0f));
}

}  // namespace

// Works on whole pixels, up to the end of the shorter span. Screen of 128 over 128 gives 0.502 +
// 0.498 * 0.502 = 0.752, stored as 192.
void combine(std::span<std::uint8_t> backdrop, std::span<const std::uint8_t> source, pr::BlendMode mode) {
    const std::size_t n = std::min(backdrop.size(), source.size()) / 4;
    constexpr float k = 1.0f / 255.0f;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* d = &backdrop[4 * i];
        const std::uint8_t* s = &source[4 * i];
        const float sa = s[3] * k, da = d[3] * k;
        switch (mode) {
            case pr::BlendMode::Screen:
                for (int c = 0; c < 3; ++c) {
                    const float sv = s[c] * k, dv = d[c] * k;
                    d[c] = to_byte(sv + (1 - sv) * dv);
                }
                d[3] = to_byte(sa + da * (1 - sa));
                break;
            case pr::BlendMode::Add:
                // Colours add up and stop at 255 (200 + 100 gives 255), while alpha follows
                // source-over: 128 over 128 gives 192.
                for (int c = 0; c < 3; ++c) d[c] = to_byte(s[c] * k + d[c] * k);
                d[3] = to_byte(sa + da * (1 - sa));
                break;
            case pr::BlendMode::Alpha:
                // Pixels the group left empty keep the backdrop; without this test the product
                // would clear everything outside the group's drawing. In Erase the same test only
                // saves work, since a factor of 1 changes nothing.
                if (s[3] == 0) break;
                for (int c = 0; c < 4; ++c) d[c] = to_byte(d[c] * k * sa);
                break;
            case pr::BlendMode::Erase:
                if (s[3] == 0) break;
                for (int c = 0; c < 4; ++c) d[c] = to_byte(d[c] * k * (1 - sa));
                break;
            default: return;
        }
    }
}

namespace {

// A fresh context of the handler's kind (no anti-aliasing at the low tier).
strata_cpu::RenderContext fresh_context(const SDraw& h, std::uint16_t w, std::uint16_t hgt) {
    auto c = strata_cpu::RenderContext::new_with(w, hgt, h.refs.settings.threads, h.refs.settings.level);
    if (h.quality == 0) c.aliasing_threshold = 128;
    return c;
}

strata_cpu::ImagePaint picture_paint(std::shared_ptr<sc::Pixmap> picture) {
    strata_cpu::ImagePaint img;
    // Written before the move below, because the paint holds the picture as const.
    picture->may_have_transparency =
        std::ranges::any_of(picture->buf, [](std::uint32_t p) { return (p >> 24) != 0xff; });
    img.source = std::shared_ptr<const sc::Pixmap>(std::move(picture));
    img.x_extend = img.y_extend = sc::Extend::Pad;
    img.quality = sc::ImageQuality::Low;
    img.opacity = 1.0f;
    return img;
}

}  // namespace

void SDraw::manual_blend(pr::CommandList commands, pr::BlendMode mode) {
    stages::Scope timer(stages::Stage::Layers);
    const std::uint16_t w = ctx.width, h = ctx.height;
    auto backdrop = rasterize_picture(ctx);

    // The nested handler takes over this one's origin and size, so its commands land on the same
    // pixels as the backdrop's.
    SDraw inner = SDraw::nested(*this, fresh_context(*this, w, h), true);
    std::move(commands).execute(inner);
    inner.close_run();
    const auto source = rasterize_picture(inner.ctx);

    combine(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(backdrop->buf.data()), backdrop->buf.size() * 4),
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(source->buf.data()),
                                          source->buf.size() * 4),
            mode);

    strata_cpu::RenderContext next = fresh_context(*this, w, h);
    // An SDraw constructor sets the origin on the context it is given; this one is assigned to a
    // live handler, so it is set by hand.
    next.dispatcher->set_origin(origin[0], origin[1]);
    // Drawn-box tracking carries over: the picture drawn back covers the whole target.
    if (ctx.dispatcher->drawn()) next.dispatcher->track_drawn();
    next.paint = picture_paint(std::move(backdrop));
    next.fill_rect(0, 0, w, h);
    ctx = std::move(next);
    timer.end(std::uint64_t{w} * h);
}

void SDraw::manual_layer(pr::CommandList commands, pr::BlendMode mode, const swf::Rectangle<swf::Twips>& bounds) {
    stages::Scope timer(stages::Stage::Layers);
    const double w = ctx.width, h = ctx.height;
    double x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (bounds.x_min.get() != 0x7FFFFFF) {
        // The bounds grow to whole pixels plus two on each side, then stop at the target's edges:
        // 10.3 to 20.6 px at origin 0 becomes 8 to 23, a layer 15 pixels wide.
        x0 = std::clamp(std::floor(bounds.x_min.to_pixels() - origin[0]) - 2, 0.0, w);
        x1 = std::clamp(std::ceil(bounds.x_max.to_pixels() - origin[0]) + 2, 0.0, w);
        y0 = std::clamp(std::floor(bounds.y_min.to_pixels() - origin[1]) - 2, 0.0, h);
        y1 = std::clamp(std::ceil(bounds.y_max.to_pixels() - origin[1]) + 2, 0.0, h);
    }
    if (!(x0 < x1) || !(y0 < y1)) return;
    const auto lw = static_cast<std::uint16_t>(x1 - x0), lh = static_cast<std::uint16_t>(y1 - y0);

    SDraw inner = SDraw::nested(*this, fresh_context(*this, lw, lh), true);
    // The layer's corner becomes the nested target's (0, 0): with origin 100 and x0 = 8, device
    // pixel 108 is column 0. The constructor gave the dispatcher the parent's origin, so it is set
    // again.
    inner.origin = {origin[0] + static_cast<std::int32_t>(x0), origin[1] + static_cast<std::int32_t>(y0)};
    inner.ctx.dispatcher->set_origin(inner.origin[0], inner.origin[1]);
    inner.size = {lw, lh};
    std::move(commands).execute(inner);
    inner.close_run();
    auto picture = rasterize_picture(inner.ctx);

    // The rectangle below is already in target pixels, and the picture already has its final
    // colours.
    ctx.transform = Affine::identity();
    ctx.tint.reset();
    const bool layered = mode != pr::BlendMode::Normal && mode != pr::BlendMode::Layer;
    if (layered) ctx.push_layer(blend_layer(mode));
    ctx.paint = picture_paint(std::move(picture));
    ctx.kept_ramp.reset();
    // Puts the picture's first pixel at the layer's corner; reset after the fill so that later
    // paints aren't shifted.
    ctx.paint_transform = Affine::translate(x0, y0);
    ctx.fill_rect(x0, y0, x1, y1);
    ctx.paint_transform = Affine::identity();
    if (layered) pop_ctx_layer();
    timer.end(std::uint64_t{lw} * lh);
}

}  // namespace pennon_render_software::strata
