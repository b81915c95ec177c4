// One display filter applied on the GPU, dispatched by kind; kinds the GPU
// does not draw are copied through.
#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/filters.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

std::unique_ptr<FilterTarget> Filters::apply(Descriptors& d, CommandEncoder& encoder, TexturePool& pool,
                                             UploadBuffers& uploads, const FilterSource& asked,
                                             pennon_render::Filter filter, ShaderFilterRunner* shaders) {
    namespace t = swf::types;
    // The region is cut to the texture: reads past it would be outside, and an
    // empty one would need a target of no pixels.
    FilterSource source = asked;
    // In a texture 100 wide, a region at 90 of size 20 is cut to 90..100, size 10; one at 120
    // becomes 100..100, size 0.
    const auto& texture_size = texture_descriptor(source.texture).size;
    for (int axis = 0; axis < 2; ++axis) {
        const std::uint32_t limit = axis == 0 ? texture_size.width : texture_size.height;
        const std::uint32_t from = std::min(source.point[axis], limit);
        // The sum is taken in 64 bits, as a 32-bit one could wrap round to an end below from.
        const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{source.point[axis]} + source.size[axis], limit);
        source.point[axis] = from;
        source.size[axis] = static_cast<std::uint32_t>(end - from);
        // A target asked for at the region's own size shrinks with it. Another size is kept up to
        // the texture's limit, but never below the cut region. The test reads asked, since
        // source.size has already changed.
        source.target_size[axis] = asked.target_size[axis] == asked.size[axis]
                                       ? source.size[axis]
                                       : std::max(source.size[axis], std::min(source.target_size[axis], limit));
    }
    // Callers have to expect null: an empty region gives no target at all, not even a copy.
    if (source.size[0] == 0 || source.size[1] == 0) return nullptr;
    std::unique_ptr<FilterTarget> out;
    auto& v = filter.value;
    if (auto* b = std::get_if<t::BlurFilter>(&v)) {
        out = blur::apply(*this, d, pool, encoder, uploads, source, *b);
    } else if (auto* m = std::get_if<t::ColorMatrixFilter>(&v)) {
        out = filters::apply_color_matrix(*this, d, pool, encoder, uploads, m->matrix, source);
    } else if (std::get_if<t::ConvolutionFilter>(&v)) {
        // The warning is given once per process, by whichever call swaps the flag first; out stays
        // null, so the picture is copied through below.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            PENNON_WARN("pennon_render_gpu::filters", "Unsupported filter {}", "ConvolutionFilter");
    } else if (auto* dm = std::get_if<pennon_render::DisplacementMapFilter>(&v)) {
        out = filters::apply_displacement_map(*this, d, pool, encoder, uploads, source, *dm);
    } else if (auto* ds = std::get_if<t::DropShadowFilter>(&v)) {
        // A drop shadow is a glow whose blur is read at an offset. With distance 4 and angle 0 the
        // offset is (-4, 0): a pixel reads the blur 4 to its left, so the shadow appears 4 to the
        // right.
        const double angle = ds->angle.to_f64(), distance = ds->distance.to_f64();
        t::GlowFilter record{ds->color, ds->blur_x, ds->blur_y, ds->strength, {ds->flags.bits}};
        out = filters::apply_glow(*this, d, pool, encoder, uploads, static_cast<float>(-distance * std::cos(angle)),
                                  static_cast<float>(-distance * std::sin(angle)), source, record);
    } else if (auto* g = std::get_if<t::GlowFilter>(&v)) {
        out = filters::apply_glow(*this, d, pool, encoder, uploads, 0, 0, source, *g);
    } else if (auto* gb = std::get_if<pennon_render::GradientBevel>(&v)) {
        // A gradient without colors leaves out null and falls to the copy.
        if (!gb->f.colors.empty()) out = filters::apply_gradient(*this, d, pool, encoder, uploads, source, gb->f, true);
    } else if (auto* gg = std::get_if<pennon_render::GradientGlow>(&v)) {
        if (!gg->f.colors.empty())
            out = filters::apply_gradient(*this, d, pool, encoder, uploads, source, gg->f, false);
    } else if (auto* bv = std::get_if<t::BevelFilter>(&v)) {
        out = filters::apply_bevel(*this, d, pool, encoder, uploads, source, *bv);
    } else if (auto* sf = std::get_if<pennon_render::ShaderFilter>(&v)) {
        if (shaders && sf->shader) out = filters::apply_shader(*this, d, pool, encoder, uploads, source, *sf, *shaders);
    }
    // Branches that drew nothing end here, so past this line out is set.
    if (!out) out = filters::copy_through(*this, d, pool, encoder, uploads, source);
    out->ensure_cleared(encoder);
    return out;
}

}  // namespace pennon_render_gpu
