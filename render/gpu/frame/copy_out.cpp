/*
 * Walks a command list, going down into the lists of masks and blends, and records a copy_out for
 * each resident bitmap texture whose draw matrix does not put one texel on one pixel.
 */
#include "render/gpu/frame/copy_out.hpp"

#include "render/damage/blend_geometry.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/gpu_texture.hpp"

namespace pennon_render_gpu {

namespace cmd = pennon_render::cmd;

bool draws_pixel_for_pixel(const pennon_render::Transform& transform, pennon_render::PixelSnapping snapping,
                           const pennon_render::PixelRegion& region) {
    const pennon_render::Matrix m = pennon_render::damage::bitmap_draw_matrix(transform.matrix, snapping, region);
    // A 64 by 32 region passes with a = 64, d = 32, no skew and offsets in whole pixels of 20
    // twips: a tx of 40 lands on pixel 2, while 50 falls between pixels and fails.
    return m.b == 0 && m.c == 0 && m.a == static_cast<float>(region.width()) &&
           m.d == static_cast<float>(region.height()) && m.tx.value % 20 == 0 && m.ty.value % 20 == 0 &&
           transform.tz == 0;
}

namespace {
void copy_out_walk(const pennon_render::CommandList& commands, pennon_webgpu::CommandEncoder& encoder) {
    for (const pennon_render::Command& command : commands.commands()) {
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&command)) {
            auto* texture = gpu_texture_of(b->bitmap.get());
            if (!texture || !texture->resident) continue;
            if (!draws_pixel_for_pixel(b->transform, b->pixel_snapping, b->region)) copy_out(*texture, encoder);
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&command)) {
            // Either list may be null, and bitmaps can sit in both.
            if (m->maskee) copy_out_walk(*m->maskee, encoder);
            if (m->mask) copy_out_walk(*m->mask, encoder);
        } else if (const auto* n = std::get_if<cmd::Blend>(&command)) {
            if (n->commands) copy_out_walk(*n->commands, encoder);
        }
    }
}
}  // namespace

void copy_out_caches(const pennon_render::CommandList& commands, pennon_webgpu::CommandEncoder& encoder, bool enabled) {
    if (enabled) copy_out_walk(commands, encoder);
}

}  // namespace pennon_render_gpu
