/*
 * Paints the top rows of a surface by copying a cached texture of one colour. The texture is
 * filled by a render pass that only clears, recorded in the caller's encoder ahead of the copy,
 * and later calls with the same values record just the copy.
 */
#include "desktop/gui/composition/band_fill.hpp"

namespace pennon_gui {

using namespace pennon_webgpu;

void BandFill::copy_into(const Device& device, CommandEncoder& encoder, const Texture& surface, std::uint32_t width,
                         std::uint32_t rows, const std::array<double, 4>& colour) {
    if (width == 0 || rows == 0) return;
    const TextureFormat format = texture_descriptor(surface).format;
    if (!texture_ || width != width_ || rows != rows_ || format != format_ || colour != colour_) {
        texture_ = device.create_texture(
            {"window band fill", {width, rows, 1}, 1, 1, format, TextureCopySrc | TextureRenderAttachment});
        // The values are stored while the clear is merely recorded, so the caller must submit this
        // encoder; otherwise later calls would copy a texture that was never filled.
        width_ = width;
        rows_ = rows;
        format_ = format;
        colour_ = colour;
        RenderPassDescriptor desc;
        desc.label = "window band fill";
        desc.color_attachments.push_back(
            {texture_, nullptr, LoadOp::Clear, {colour[0], colour[1], colour[2], colour[3]}, true});
        encoder.begin_render_pass(desc).end();
    }
    encoder.copy_texture_to_texture({texture_, 0, {}}, {surface, 0, {}}, {width, rows, 1});
}

}  // namespace pennon_gui
