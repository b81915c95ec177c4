// The Pixel Bender filter: the kernel runs over the source region into an
// output of its size.
#include "render/gpu/filters/shader_filter.hpp"

#include "render/gpu/filters/filters.hpp"

namespace pennon_render_gpu::filters {

using namespace pennon_webgpu;

std::unique_ptr<FilterTarget> apply_shader(Filters& filters, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                           UploadBuffers& uploads, const FilterSource& source,
                                           const pennon_render::ShaderFilter& filter, ShaderFilterRunner& runner) {
    // The kernel reads its first input from (0, 0): a region of a larger
    // texture is first copied into one of its own.
    const auto whole = texture_descriptor(source.texture).size;
    std::unique_ptr<FilterTarget> region;
    Texture input = source.texture;
    if (source.point[0] != 0 || source.point[1] != 0 || source.size[0] != whole.width ||
        source.size[1] != whole.height) {
        region = copy_through(filters, d, pool, encoder, uploads, source);
        input = region->texture();
    }
    auto out = output_for(d, pool, source);
    auto& target = out->target();
    target.allocate_samples(true, false);
    // A kernel that doesn't run leaves the output cleared.
    (void)runner.run(d, encoder, filter, input, out->texture(), target.attachments(), target.format(),
                     target.sample_count());
    return out;
}

}  // namespace pennon_render_gpu::filters
