// Context3D's resource makers: index and vertex buffers, programs and the
// three texture kinds, each wrapped in its AS3 object.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display3D/objects.hpp"
#include "core/avm2/flash/player_machine.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
namespace cls = avm2::builtin::class_index;
// Turns script calls on a Context3D into wrapped backend resources. A maker first checks that the
// receiver holds a Context3DRecord of this kind, and returns undefined if it does not. It then
// reads and checks the arguments, has with_backend create the resource where one is needed, fills
// a record and passes it to make_object. The three texture natives differ only in the TextureClass
// they give to create_any_texture. The records keep the owning context, so that later calls on the
// resource can find the backend again.
constexpr auto kContextKind = avm2::ObjectKind::Context3DObject;

Result<Value> c3d_create_index_buffer(Context& cx, Value self, Args args) {
    if (!record_of<Context3DRecord>(self, kContextKind)) return Value::undefined();
    const Object c = self.as_object();
    // The count is in indices, not bytes. Zero is refused below before the backend is asked for
    // anything.
    const std::uint32_t n = ParametersExt(args).get_u32(0);
    if (n == 0) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 3671, {}));
    auto buffer = PENNON_TRY(with_backend(cx, c, [&](pr::Context3D& b) { return b.create_index_buffer(1, n); }));
    IndexBufferRecord rec;
    rec.buffer = std::move(buffer);
    rec.size = n;
    // The upload natives send their commands through this stored context, and bound their ranges
    // by the size stored beside it.
    rec.context = c;
    auto made = PENNON_TRY(
        make_object(cx, cls::flash_display3D_IndexBuffer3D, avm2::ObjectKind::IndexBuffer3DObject, std::move(rec)));
    return Value::object(made);
}

Result<Value> c3d_create_vertex_buffer(Context& cx, Value self, Args args) {
    if (!record_of<Context3DRecord>(self, kContextKind)) return Value::undefined();
    const Object c = self.as_object();
    const ParametersExt p(args);
    const std::uint32_t n = p.get_u32(0), per_vertex = p.get_u32(1);
    // This bound also protects the cast to std::uint8_t further down: 64 fits in eight bits, while
    // an unchecked 256 would turn into 0.
    if (per_vertex > 64) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 3670, {}));
    if (per_vertex == 0) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 3671, {}));
    const auto d32 = static_cast<std::uint8_t>(per_vertex);
    auto buffer = PENNON_TRY(with_backend(cx, c, [&](pr::Context3D& b) { return b.create_vertex_buffer(0, n, d32); }));
    VertexBufferRecord rec;
    rec.buffer = std::move(buffer);
    // The record keeps the same narrowed value that the backend received, so the two agree on the
    // size of a vertex.
    rec.data32_per_vertex = d32;
    rec.num_vertices = n;
    rec.context = c;
    auto made = PENNON_TRY(
        make_object(cx, cls::flash_display3D_VertexBuffer3D, avm2::ObjectKind::VertexBuffer3DObject, std::move(rec)));
    return Value::object(made);
}

// Makes no backend call, unlike the other makers: the new record carries just its context and
// whatever defaults ProgramRecord has.
Result<Value> c3d_create_program(Context& cx, Value self, Args) {
    if (!record_of<Context3DRecord>(self, kContextKind)) return Value::undefined();
    ProgramRecord rec;
    rec.context = self.as_object();
    auto made =
        PENNON_TRY(make_object(cx, cls::flash_display3D_Program3D, avm2::ObjectKind::Program3DObject, std::move(rec)));
    return Value::object(made);
}

// Out of memory is the script's Error #3691; any other refusal ends the script.
avm2::Error texture_refused(const pr::Error& e) {
    if (e.kind == pr::ErrorKind::OutOfMemory) return avm2::Error::make(avm2::ErrorClass::Error, 3691, {});
    return avm2::Error::host(e.display());
}

// Shared by the three texture natives. A cube takes one size argument where the others take width
// and height, so its later arguments sit one place earlier.
Result<Value> create_any_texture(Context& cx, Value self, Args args, TextureClass kind) {
    if (!record_of<Context3DRecord>(self, kContextKind)) return Value::undefined();
    const Object c = self.as_object();
    const ParametersExt p(args);
    const bool cube = kind == TextureClass::Cube;
    const auto width = static_cast<std::uint32_t>(p.get_i32(0));
    const auto height = cube ? width : static_cast<std::uint32_t>(p.get_i32(1));
    // Index of the format argument. For a cube the format, optimise flag and streaming levels are
    // arguments 1, 2 and 3; for a flat texture they are 2, 3 and 4.
    const std::size_t at = cube ? 1 : 2;
    auto format = PENNON_TRY(enum_arg(p, at, "textureFormat", &parse_texture_format));
    const bool optimise = p.get_bool(at + 1);
    // A rectangle texture takes no streaming argument, so 0 is used and index 4 is not read.
    const auto streaming = kind == TextureClass::Rectangle ? 0u : static_cast<std::uint32_t>(p.get_i32(at + 2));
    // These two checks only record a stub; creation goes on with the requested format.
    if (format == pr::Context3DTextureFormat::BgrPacked565)
        stub(cx, "flash.display3D.Context3D", "createTexture", "with BgrPacked");
    if (format == pr::Context3DTextureFormat::Compressed)
        stub(cx, "flash.display3D.Context3D", "createTexture", "with Compressed");
    // Two failures are kept apart here. PENNON_TRY passes on an error from with_backend itself,
    // while a refusal by the backend's create call stays inside texture and is handled next.
    auto texture = PENNON_TRY(with_backend(cx, c, [&](pr::Context3D& b) {
        return cube ? b.create_cube_texture(width, format, optimise, streaming)
                    : b.create_texture(width, height, format, optimise, streaming);
    }));
    if (!texture) return avm2::fail(texture_refused(texture.error()));
    TextureRecord rec;
    rec.texture = std::move(*texture);
    rec.format = format;
    rec.cls = kind;
    // For a cube, width and height hold the same value, since height was copied from the single
    // size argument.
    rec.width = width;
    rec.height = height;
    rec.context = c;
    // The script class differs by kind, but all three objects share ObjectKind::TextureObject.
    // Code that needs one kind must therefore look at the cls field of the record, as cube_texture
    // does.
    const std::uint32_t index = kind == TextureClass::Flat   ? cls::flash_display3D_textures_Texture
                                : kind == TextureClass::Cube ? cls::flash_display3D_textures_CubeTexture
                                                             : cls::flash_display3D_textures_RectangleTexture;
    auto made = PENNON_TRY(make_object(cx, index, avm2::ObjectKind::TextureObject, std::move(rec)));
    return Value::object(made);
}

Result<Value> c3d_create_texture(Context& cx, Value self, Args args) {
    return create_any_texture(cx, self, args, TextureClass::Flat);
}
Result<Value> c3d_create_cube_texture(Context& cx, Value self, Args args) {
    return create_any_texture(cx, self, args, TextureClass::Cube);
}
Result<Value> c3d_create_rectangle_texture(Context& cx, Value self, Args args) {
    return create_any_texture(cx, self, args, TextureClass::Rectangle);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The functions above sit in an unnamed namespace, so these pointers are how code outside this
// file reaches them.
const NativeMethod flash_display3D_Context3D::createIndexBuffer = &c3d_create_index_buffer;
const NativeMethod flash_display3D_Context3D::createVertexBuffer = &c3d_create_vertex_buffer;
const NativeMethod flash_display3D_Context3D::createProgram = &c3d_create_program;
const NativeMethod flash_display3D_Context3D::createTexture = &c3d_create_texture;
const NativeMethod flash_display3D_Context3D::createCubeTexture = &c3d_create_cube_texture;
const NativeMethod flash_display3D_Context3D::createRectangleTexture = &c3d_create_rectangle_texture;
}  // namespace pennon_core::avm2::natives
