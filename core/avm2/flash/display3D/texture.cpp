// flash.display3D.textures.Texture and TextureBase.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display3D/texture_uploads.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;

// Null both for a receiver that is no TextureObject and for a record whose class is not Flat. The
// natives below turn that null into undefined and throw nothing.
const TextureRecord* flat_texture(Value self) {
    const auto* rec = record_of<TextureRecord>(self, avm2::ObjectKind::TextureObject);
    return rec && rec->cls == TextureClass::Flat ? rec : nullptr;
}

// Argument 0, the source, is read inside upload_bitmap_data. Argument 1 is the mip level, and the
// layer is fixed at 0 because this path takes flat textures only.
Result<Value> texture_upload_bitmap(Context& cx, Value self, Args args) {
    if (!flat_texture(self)) return Value::undefined();
    return upload_bitmap_data(cx, self.as_object(), args, 0, ParametersExt(args).get_u32(1));
}

// The level is argument 2 here, not 1 as for a bitmap, because argument 1 is the byte offset that
// upload_byte_array reads itself.
Result<Value> texture_upload_bytes(Context& cx, Value self, Args args) {
    if (!flat_texture(self)) return Value::undefined();
    return upload_byte_array(cx, self.as_object(), args, 0, ParametersExt(args).get_u32(2));
}

Result<Value> texture_upload_compressed(Context& cx, Value self, Args args) {
    const auto* rec = flat_texture(self);
    if (!rec) return Value::undefined();
    // Tested before the format, so null data gives the same argument error for every texture
    // format.
    if (!ParametersExt(args).try_get_object(0)) return avm2::fail(null_argument("data"));
    using F = pr::Context3DTextureFormat;
    // These two formats end in a host error. Any other format is reported as a stub and returns
    // undefined, so the script goes on and no upload command is sent.
    if (rec->format == F::Bgra || rec->format == F::CompressedAlpha)
        return avm2::fail(avm2::Error::host("Support for compressed textures not compiled in."));
    stub(cx, "flash.display3D.textures.Texture", "uploadCompressedTextureFromByteArray", "with unsupported format");
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display3D_textures_Texture::allocator = &abstract_class_allocator;
const InstanceAllocator flash_display3D_textures_TextureBase::allocator = &abstract_class_allocator;
const InstanceAllocator flash_display3D_textures_VideoTexture::allocator = &abstract_class_allocator;
const NativeMethod flash_display3D_textures_Texture::uploadFromBitmapData = &texture_upload_bitmap;
const NativeMethod flash_display3D_textures_Texture::uploadFromByteArray = &texture_upload_bytes;
const NativeMethod flash_display3D_textures_Texture::uploadCompressedTextureFromByteArrayInternal =
    &texture_upload_compressed;
}  // namespace pennon_core::avm2::natives
