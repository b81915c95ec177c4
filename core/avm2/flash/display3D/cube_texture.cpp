// flash.display3D.textures.CubeTexture: uploads to one of six sides.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display3D/texture_uploads.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
// Checks CubeTexture calls and forwards the uploads it supports. Each native first narrows its
// receiver through cube_texture, then validates its arguments and hands the original args, with
// the side, to the shared upload helpers. Calls that are not fully supported are recorded as stubs
// under this class name.
constexpr const char* kCubeClass = "flash.display3D.textures.CubeTexture";

// Returns null both for something that is not a texture and for a flat or rectangle texture. The
// second test is needed because the object kind alone does not tell them apart.
const TextureRecord* cube_texture(Value self) {
    const auto* rec = record_of<TextureRecord>(self, avm2::ObjectKind::TextureObject);
    return rec && rec->cls == TextureClass::Cube ? rec : nullptr;
}

Result<Value> cube_upload_bitmap(Context& cx, Value self, Args args) {
    if (!cube_texture(self)) return Value::undefined();
    const ParametersExt p(args);
    // The null check comes before the side check, so a call with a null source and a bad side
    // reports the source.
    if (!p.try_get_object(0)) return avm2::fail(null_argument("source"));
    const std::uint32_t side = p.get_u32(1);
    if (auto e = check_side(side)) return avm2::fail(std::move(*e));
    // A level other than 0 is recorded and then dropped: nothing is uploaded and the script sees
    // no error.
    if (p.get_u32(2) != 0) {
        stub(cx, kCubeClass, "uploadFromBitmapData", "with miplevel != 0");
        return Value::undefined();
    }
    return upload_bitmap_data(cx, self.as_object(), args, side);
}

Result<Value> cube_upload_bytes(Context& cx, Value self, Args args) {
    if (!cube_texture(self)) return Value::undefined();
    // Recorded ahead of the argument checks, so a call that later fails is noted as well.
    stub(cx, kCubeClass, "uploadFromByteArray");
    const ParametersExt p(args);
    const std::uint32_t side = p.get_u32(2);
    // The side is checked only when a source object was given. With a null source the call goes
    // straight on to upload_byte_array.
    if (p.try_get_object(0))
        if (auto e = check_side(side)) return avm2::fail(std::move(*e));
    return upload_byte_array(cx, self.as_object(), args, side, p.get_u32(3));
}

Result<Value> cube_upload_compressed(Context& cx, Value self, Args args) {
    const auto* rec = cube_texture(self);
    if (!rec) return Value::undefined();
    stub(cx, kCubeClass, "uploadCompressedTextureFromByteArray");
    const ParametersExt p(args);
    if (!p.try_get_object(0)) return avm2::fail(null_argument("data"));
    // Adds a second stub entry for async calls; the path below is the same either way.
    if (p.get_bool(2)) stub(cx, kCubeClass, "uploadCompressedTextureFromByteArray", "with async");
    if (rec->format != pr::Context3DTextureFormat::Bgra) {
        stub(cx, kCubeClass, "uploadCompressedTextureFromByteArray", "with unsupported format");
        return Value::undefined();
    }
    return avm2::fail(avm2::Error::host("Support for compressed textures not compiled in."));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// make_object builds a texture's payload itself and does not go through this allocator.
const InstanceAllocator flash_display3D_textures_CubeTexture::allocator = &abstract_class_allocator;
const NativeMethod flash_display3D_textures_CubeTexture::uploadFromBitmapData = &cube_upload_bitmap;
const NativeMethod flash_display3D_textures_CubeTexture::uploadFromByteArray = &cube_upload_bytes;
const NativeMethod flash_display3D_textures_CubeTexture::uploadCompressedTextureFromByteArray = &cube_upload_compressed;
}  // namespace pennon_core::avm2::natives
