// Texture uploads from a BitmapData's pixels or from bytes, as one
// copy-to-texture command each.
#include "core/avm2/flash/display3D/texture_uploads.hpp"

#include <cstring>

#include "base/log.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash::s3d {

std::optional<avm2::Error> check_side(std::uint32_t side) {
    if (side > 5) return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {});
    return std::nullopt;
}

Result<Value> upload_bitmap_data(Context& cx, Object texture, Args args, std::uint32_t layer, std::uint32_t level) {
    const TextureRecord& rec = avm2::payload_of<TextureRecord>(texture);
    if (!rec.context) return Value::undefined();
    const auto source_object = ParametersExt(args).try_get_object(0);
    if (!source_object) return avm2::fail(null_argument("source"));
    const auto source = bitmap_data_of(Value::object(*source_object));
    if (!source) return Value::undefined();
    // The copy needs the source to fit in the texture's level.
    const auto side = [level](std::uint32_t s) { return level >= 32 || (s >> level) == 0 ? 1u : s >> level; };
    const bool past_chain = level >= 32 || ((rec.width >> level) == 0 && (rec.height >> level) == 0);
    if (past_chain || (*source)->width() > side(rec.width) || (*source)->height() > side(rec.height))
        return avm2::fail(bad_input_size());
    (*source)->sync(update_context(cx).renderer);
    const auto pixels = (*source)->pixels();
    pr::c3d::CopyBitmapToTexture op;
    op.source.resize(pixels.size() * 4);
    if (!pixels.empty()) std::memcpy(op.source.data(), pixels.data(), op.source.size());
    op.source_width = (*source)->width();
    op.source_height = (*source)->height();
    op.dest = rec.texture;
    op.layer = layer;
    op.mip_level = level;
    return send(cx, *rec.context, std::move(op));
}

Result<Value> upload_byte_array(Context& cx, Object texture, Args args, std::uint32_t layer, std::uint32_t miplevel) {
    const TextureRecord& rec = avm2::payload_of<TextureRecord>(texture);
    if (!rec.context) return Value::undefined();
    const ParametersExt p(args);
    const auto data = p.try_get_object(0);
    if (!data) return avm2::fail(null_argument("data"));
    if (data->kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const std::uint32_t offset = p.get_u32(1);
    if (miplevel != 0) {
        stub(cx, "flash.display3D.textures.Texture", "uploadFromByteArray", "with miplevel != 0");
        return Value::undefined();
    }
    if (rec.format != pr::Context3DTextureFormat::Bgra) {
        PENNON_WARN("pennon_core::stage3d", "uploadFromByteArray with unsupported format: {}",
                    texture_format_debug(rec.format));
        return Value::undefined();
    }
    pr::c3d::CopyBitmapToTexture op;
    {
        const auto storage = avm2::byte_array_data(*data).storage.borrow();
        const auto all = storage->bytes();
        const std::uint64_t need = std::uint64_t{rec.width} * rec.height * 4;
        if (offset > all.size() || all.size() - offset < need) return avm2::fail(end_of_file());
        // Bytes red, green, blue, alpha, taken as they are: a BitmapData's pixel layout.
        op.source.assign(all.begin() + offset, all.begin() + offset + static_cast<std::size_t>(need));
    }
    op.source_width = rec.width;
    op.source_height = rec.height;
    op.dest = rec.texture;
    op.layer = layer;
    return send(cx, *rec.context, std::move(op));
}

}  // namespace pennon_avm2_flash::s3d
