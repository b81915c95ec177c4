// flash.display3D.VertexBuffer3D: uploads of vertices, as little-endian
// 32-bit floats from a Vector or bytes as they are from a ByteArray.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display3D/objects.hpp"
#include "core/avm2/vector_object.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
constexpr auto kVertexKind = avm2::ObjectKind::VertexBuffer3DObject;

// `start` and `count` are in vertices, while the Vector holds single values, data32_per_vertex of
// them for each vertex. A missing record or context, or an object that is no Vector, returns
// undefined without an error.
Result<Value> vb_upload_from_vector(Context& cx, Value self, Args args) {
    const auto* rec = record_of<VertexBufferRecord>(self, kVertexKind);
    if (!rec || !rec->context) return Value::undefined();
    const ParametersExt p(args);
    const auto v = p.try_get_object(0);
    if (!v) return avm2::fail(null_argument("data"));
    if (v->kind != avm2::ObjectKind::VectorObject) return Value::undefined();
    const std::uint32_t start = p.get_u32(1), count = p.get_u32(2);
    // Added in 64 bits: start 4294967295 with count 2 would wrap to 1 in 32 bits and pass.
    if (std::uint64_t{start} + count > rec->num_vertices) return avm2::fail(bad_input_size());
    std::vector<std::uint8_t> bytes;
    {
        // The borrow lasts for this block only and is released before the command is sent, so
        // `bytes` has to be a copy.
        const auto storage = avm2::vector_data(*v).vector.borrow();
        const auto& items = storage->storage;
        const std::uint64_t want = std::uint64_t{count} * rec->data32_per_vertex;
        // A short Vector is no error here: 3 vertices of 5 values want 15, and a Vector of 12
        // sends 12. The ByteArray upload below fails in the same case.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(want, items.size()));
        append_floats_le(bytes, std::span<const Value>(items.data(), n));
    }
    return send(cx, *rec->context,
                pr::c3d::UploadToVertexBuffer{rec->buffer, start, rec->data32_per_vertex, std::move(bytes)});
}

// Arguments are the data, the byte offset into it, then the first vertex and the vertex count. The
// offset moves only the reading position; `start` alone decides where the data lands in the
// buffer.
Result<Value> vb_upload_from_byte_array(Context& cx, Value self, Args args) {
    const auto* rec = record_of<VertexBufferRecord>(self, kVertexKind);
    if (!rec || !rec->context) return Value::undefined();
    const ParametersExt p(args);
    const auto b = p.try_get_object(0);
    if (!b) return avm2::fail(null_argument("data"));
    if (b->kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const std::uint32_t offset = p.get_u32(1), start = p.get_u32(2), count = p.get_u32(3);
    std::vector<std::uint8_t> bytes;
    {
        const auto storage = avm2::byte_array_data(*b).storage.borrow();
        const auto all = storage->bytes();
        // Each value takes 4 bytes, so 2 vertices of 5 values need 40.
        const std::uint64_t need = std::uint64_t{count} * rec->data32_per_vertex * 4;
        // The length is tested before the vertex range, so a call wrong in both ways gets the
        // end-of-file error. Comparing the offset first keeps the subtraction from wrapping below
        // zero.
        if (offset > all.size() || all.size() - offset < need) return avm2::fail(end_of_file());
        if (std::uint64_t{start} + count > rec->num_vertices) return avm2::fail(bad_input_size());
        bytes.assign(all.begin() + offset, all.begin() + offset + static_cast<std::size_t>(need));
    }
    return send(cx, *rec->context,
                pr::c3d::UploadToVertexBuffer{rec->buffer, start, rec->data32_per_vertex, std::move(bytes)});
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display3D_VertexBuffer3D::allocator = &abstract_class_allocator;
const NativeMethod flash_display3D_VertexBuffer3D::uploadFromVector = &vb_upload_from_vector;
const NativeMethod flash_display3D_VertexBuffer3D::uploadFromByteArray = &vb_upload_from_byte_array;
}  // namespace pennon_core::avm2::natives
