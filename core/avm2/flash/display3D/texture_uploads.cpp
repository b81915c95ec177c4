// Texture uploads from a BitmapData's pixels or from bytes, as one
// copy-to-texture command each.
#include "core/avm2/flash/display3D/texture_uploads.hpp"

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash::s3d {

// The side is unsigned, so a script's -1 wrapped to 4294967295 fails this one comparison too. The
// error is returned, not raised: the caller has to pass it on.
std::optional<avm2::Error> check_side(std::uint32_t side) {
    if (side > 5) return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {});
    return std::nullopt;
}

// The texture's record is taken without a test of its kind, so callers check the receiver first,
// as flat_texture does. All refusals come before the pixels are copied, and a failed call sends no
// command.
Result<Value> upload_bitmap_data(Context& cx, Object texture, Args args, std::uint32_t layer, std::uint32_t level) {
    const TextureRecord& rec = avm2::payload_of<TextureRecord>(texture);
    if (!rec.context) return Value::undefined();
    const auto source_object = ParametersExt(args).try_get_object(0);
    if (!source_object) return avm2::fail(null_argument("source"));
    const auto source = bitmap_data_of(Value::object(*source_object));
    if (!source) return Value::undefined();
    // Shifting a 32-bit number by 32 or more is undefined, hence the level test first. A side
    // never drops below 1: 8 at level 2 gives 2, and at level 5 gives 1.
    const auto side = [level](std::uint32_t s) { return level >= 32 || (s >> level) == 0 ? 1u : s >> level; };
    // The chain ends only when both sides have shifted to zero. An 8x2 texture accepts level 3,
    // where the width is 1 and the height is held at 1, and refuses level 4.
    const bool past_chain = level >= 32 || ((rec.width >> level) == 0 && (rec.height >> level) == 0);
    if (past_chain) return avm2::fail(bad_input_size());
    // Level 0 needs the source to fit. A smaller level takes the source's top-left corner: mip
    // chains are commonly built by drawing each level into one canvas the size of level 1.
    if (level == 0 && ((*source)->width() > rec.width || (*source)->height() > rec.height))
        return avm2::fail(bad_input_size());
    (*source)->sync(update_context(cx).renderer);
    // Taken after the sync above, since the copy below reads this view of the pixels and not the
    // renderer's.
    const auto pixels = (*source)->pixels();
    const std::uint32_t source_width = (*source)->width();
    // Cuts the source to the level's size: a 100x20 source for level 1 of a 64x64 texture is
    // copied as 32x20.
    const std::uint32_t width = std::min(source_width, side(rec.width));
    const std::uint32_t height = std::min<std::uint32_t>((*source)->height(), side(rec.height));
    pr::c3d::CopyBitmapToTexture op;
    op.source.resize(std::size_t{width} * height * 4);
    if (!op.source.empty()) {
        // Goes row by row because the source's rows are source_width apart and the packed ones
        // only width apart. The source is indexed in pixels and the copy in bytes: with 100 cut to
        // 32, row 2 is read from pixel 200 and written at byte 256.
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(op.source.data() + std::size_t{y} * width * 4, pixels.data() + std::size_t{y} * source_width,
                        std::size_t{width} * 4);
    }
    op.source_width = width;
    op.source_height = height;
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
        // The bytes must cover the whole texture, so 64x64 needs 16384. The product is taken in 64
        // bits to keep large sides from wrapping.
        const std::uint64_t need = std::uint64_t{rec.width} * rec.height * 4;
        // The offset is compared first so that the subtraction cannot wrap: offset 120 into 100
        // bytes would otherwise seem to leave a huge remainder.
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
