// flash.display3D.textures.RectangleTexture: uploads without mip levels.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display3D/texture_uploads.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;

// The object kind alone is not enough: TextureRecord also serves flat and cube textures, so `cls`
// decides. A null or foreign receiver has no record and gives false.
bool is_rectangle_texture(Value self) {
    const auto* rec = record_of<TextureRecord>(self, avm2::ObjectKind::TextureObject);
    return rec && rec->cls == TextureClass::Rectangle;
}

// The check comes first because as_object() needs an object behind `self`. The final 0 is a
// constant of this class and is not read from `args` here.
Result<Value> rectangle_upload_bitmap(Context& cx, Value self, Args args) {
    if (!is_rectangle_texture(self)) return Value::undefined();
    return upload_bitmap_data(cx, self.as_object(), args, 0);
}

// As with the bitmap upload, but two trailing constants are handed on; the script's arguments pass
// through unread.
Result<Value> rectangle_upload_bytes(Context& cx, Value self, Args args) {
    if (!is_rectangle_texture(self)) return Value::undefined();
    return upload_byte_array(cx, self.as_object(), args, 0, 0);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display3D_textures_RectangleTexture::allocator = &abstract_class_allocator;
const NativeMethod flash_display3D_textures_RectangleTexture::uploadFromBitmapData = &rectangle_upload_bitmap;
const NativeMethod flash_display3D_textures_RectangleTexture::uploadFromByteArray = &rectangle_upload_bytes;
}  // namespace pennon_core::avm2::natives
