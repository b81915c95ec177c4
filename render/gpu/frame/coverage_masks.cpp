// Masks drawn by coverage: a mask of outlines multiplies a layer of what it masks by the outlines'
// coverage as the CPU paints it (small upright ones of one opaque colour from the glyph atlas, the
// rest painted as a mask into a picture of the mask's pixels), so that its edges are the CPU's
// rather than the stencil's four samples.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "render/gpu/frame/commands.hpp"
#include "render/gpu/glyphs/glyph_atlas.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/mesh.hpp"

namespace pennon_render_gpu {

namespace {

namespace cmd = pennon_render::cmd;

// One command onto a handler, as the list it came from would give it.
void dispatch(pennon_render::CommandHandler& h, pennon_render::Command&& command) {
    std::visit(
        [&](auto&& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, cmd::RenderBitmap>)
                h.render_bitmap(std::move(c.bitmap), c.transform, c.smoothing, c.pixel_snapping, c.region);
            else if constexpr (std::is_same_v<T, cmd::RenderStage3D>)
                h.render_stage3d(std::move(c.bitmap), c.transform);
            else if constexpr (std::is_same_v<T, cmd::RenderShape>) h.render_shape(std::move(c.shape), c.transform);
            else if constexpr (std::is_same_v<T, cmd::RenderAlphaMask>)
                h.render_alpha_mask(std::move(*c.maskee), std::move(*c.mask));
            else if constexpr (std::is_same_v<T, cmd::DrawRect>) h.draw_rect(c.color, c.matrix);
            else if constexpr (std::is_same_v<T, cmd::DrawLine>) h.draw_line(c.color, c.matrix);
            else if constexpr (std::is_same_v<T, cmd::DrawLineRect>) h.draw_line_rect(c.color, c.matrix);
            else if constexpr (std::is_same_v<T, cmd::PushMask>) h.push_mask();
            else if constexpr (std::is_same_v<T, cmd::ActivateMask>) h.activate_mask();
            else if constexpr (std::is_same_v<T, cmd::DeactivateMask>) h.deactivate_mask();
            else if constexpr (std::is_same_v<T, cmd::PopMask>) h.pop_mask();
            else h.blend(std::move(*c.commands), std::move(c.mode), c.bounds);
        },
        std::move(command));
}

}  // namespace

bool GpuCommandHandler::starts_gathering() const {
    // Inside a mask, a blend drawn directly or a group's content, masks keep the stencil.
    return !replaying_ && setup_.glyphs && layers_ && mask_depth_ == 0 && blend_way_ == 0 && !destination_;
}

bool GpuCommandHandler::gather(pennon_render::Command command) {
    if (!gathered_) return false;
    if (std::holds_alternative<cmd::PushMask>(command)) ++gathered_->depth;
    else if (std::holds_alternative<cmd::PopMask>(command)) --gathered_->depth;
    gathered_->commands.push_back(std::move(command));
    gathered_->hints.push_back(hint_);
    if (gathered_->depth == 0) {
        GatheredMask mask = std::move(*gathered_);
        gathered_.reset();
        draw_gathered(std::move(mask));
    }
    return true;
}

std::optional<GpuCommandHandler::CoverageMask> GpuCommandHandler::coverage_mask(
    std::span<const pennon_render::Command> mask) const {
    CoverageMask out;
    std::optional<PixelRect> covered;
    for (const pennon_render::Command& c : mask) {
        const auto* s = std::get_if<cmd::RenderShape>(&c);
        if (!s) return std::nullopt;
        const auto* m = dynamic_cast<const mesh::Mesh*>(s->shape.get());
        if (!m || !m->outline || (m->lost && m->lost->load())) return std::nullopt;
        const pennon_render::Transform& t = s->transform;
        if (t.tz != 0 || t.perspective_projection) return std::nullopt;
        const GlyphOutline& o = *m->outline;
        const swf::Rectangle<swf::Twips> local{swf::Twips{o.x_min}, swf::Twips{o.x_max}, swf::Twips{o.y_min},
                                               swf::Twips{o.y_max}};
        const swf::Rectangle<swf::Twips> r = t.matrix * local;
        // The atlas's tiles paint outlines as they are drawn: they serve one opaque colour's fill
        // that does not overlap itself under the even-odd rule (which a mask covers). Any other
        // outline is painted as a mask.
        const auto* colour = o.flat ? o.fills.front().get_if<swf::Color>() : nullptr;
        const bool own_mask = m->buffers && std::any_of(m->buffers->draws.begin(), m->buffers->draws.end(),
                                                        [](const mesh::Draw& d) { return d.mask_index_first != 0; });
        // The tiles: upright, the outline with a pixel around at most the largest tile a side.
        constexpr std::int32_t kMost = (GlyphAtlas::kLargestTile - 4) * swf::Twips::kTwipsPerPixel;
        const auto& mx = t.matrix;
        if (!colour || colour->a != 255 || own_mask || mx.b != 0 || mx.c != 0 || !(mx.a > 0) || !(mx.d > 0) ||
            r.x_max.get() - r.x_min.get() > kMost || r.y_max.get() - r.y_min.get() > kMost)
            out.painted = true;
        if (auto p = pixel_bounds(r, true)) covered = covered ? rect_union(*covered, *p) : *p;
    }
    out.rect = covered ? *covered : PixelRect{0, 0, 0, 0};
    // A painted mask costs the CPU its pixels each frame it changes: at most a screen's worth, or the
    // target's (within which the rectangle lies) where that is larger; the atlas's share of new
    // pictures' pixels a frame bounds them all.
    const std::uint64_t most_painted =
        std::max<std::uint64_t>(1280 * 1024, std::uint64_t{setup_.width} * setup_.height);
    if (out.painted &&
        std::uint64_t{out.rect.x_max - out.rect.x_min} * (out.rect.y_max - out.rect.y_min) > most_painted)
        return std::nullopt;
    return out;
}

void GpuCommandHandler::draw_gathered(GatheredMask mask) {
    auto& c = mask.commands;
    // The mask's own commands run to its activation, the masked ones to its deactivation (or its pop).
    std::size_t activate = c.size(), deactivate = c.size() - 1;
    std::int32_t depth = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (std::holds_alternative<cmd::PushMask>(c[i])) ++depth;
        else if (std::holds_alternative<cmd::PopMask>(c[i])) --depth;
        else if (depth == 1 && activate == c.size() && std::holds_alternative<cmd::ActivateMask>(c[i])) activate = i;
        else if (depth == 1 && activate < i && deactivate == c.size() - 1 &&
                 std::holds_alternative<cmd::DeactivateMask>(c[i]))
            deactivate = i;
    }
    std::optional<CoverageMask> coverage;
    if (activate < c.size()) coverage = coverage_mask(std::span(c).subspan(1, activate - 1));
    std::optional<PixelRect> rect;
    if (coverage) rect = coverage->rect;
    std::uint8_t hints = 0;
    for (const std::uint8_t h : mask.hints) hints |= h;
    if (rect && (rect->empty() || hints == 0)) return;
    pennon_webgpu::Texture drawn, alpha;
    pennon_render::BitmapHandle painted;
    if (rect) {
        pennon_render::CommandList content, outlines;
        for (std::size_t i = activate + 1; i < deactivate; ++i)
            content.commands().push_back(pennon_render::clone_command(c[i]));
        std::vector<GlyphPainter::Item> items;
        for (std::size_t i = 1; i < activate; ++i) {
            const auto& s = std::get<cmd::RenderShape>(c[i]);
            // Only the outline's coverage counts: its colour drawn as it is, whatever the mask's transform.
            pennon_render::Transform t = s.transform;
            t.color_transform = swf::ColorTransform{};
            if (coverage->painted) {
                // Into the picture, whose corner is the rectangle's.
                t.matrix.tx = swf::Twips{static_cast<std::int32_t>(
                    t.matrix.tx.get() - (std::int64_t{setup_.origin_x} + rect->x_min) * swf::Twips::kTwipsPerPixel)};
                t.matrix.ty = swf::Twips{static_cast<std::int32_t>(
                    t.matrix.ty.get() - (std::int64_t{setup_.origin_y} + rect->y_min) * swf::Twips::kTwipsPerPixel)};
                const auto* m = dynamic_cast<const mesh::Mesh*>(s.shape.get());
                items.push_back({m->outline.get(), t.matrix, m->id()});
            } else {
                outlines.commands().push_back(cmd::RenderShape{s.shape, t});
            }
        }
        if (coverage->painted) {
            if (auto picture = setup_.glyphs->paint_picture(items, rect->x_max - rect->x_min, rect->y_max - rect->y_min,
                                                            setup_.quality, GlyphPainter::PaintAs::Mask)) {
                painted = std::move(*picture);
                if (auto* texture = gpu_texture_of(painted.get())) alpha = texture->texture;
            }
            if (alpha) drawn = layers_->draw_layer(std::move(content), *rect);
        } else {
            drawn = layers_->draw_layer(std::move(content), *rect);
            if (drawn) alpha = layers_->draw_layer(std::move(outlines), *rect);
        }
    }
    if (!drawn || !alpha) {
        // Through the stencil, each command with its own hint.
        const std::uint8_t hint = hint_;
        replaying_ = true;
        for (std::size_t i = 0; i < c.size(); ++i) {
            hint_ = mask.hints[i];
            dispatch(*this, std::move(c[i]));
        }
        replaying_ = false;
        hint_ = hint;
        return;
    }
    const std::uint32_t lw = rect->x_max - rect->x_min, lh = rect->y_max - rect->y_min;
    DrawCommand draw;
    draw.kind = DrawKind::AlphaMask;
    const Record record =
        standard_record(static_cast<float>(lw), 0, 0, static_cast<float>(lh),
                        (static_cast<double>(setup_.origin_x) + rect->x_min) * swf::Twips::kTwipsPerPixel,
                        (static_cast<double>(setup_.origin_y) + rect->y_min) * swf::Twips::kTwipsPerPixel, 0);
    draw.binds = layers_->mask_binds(drawn, alpha);
    draw.texture = std::move(drawn);
    draw.second = std::move(alpha);
    const std::uint8_t hint = hint_;
    hint_ = hints;
    add_to_current(std::move(draw), record, *rect);
    hint_ = hint;
}

}  // namespace pennon_render_gpu
