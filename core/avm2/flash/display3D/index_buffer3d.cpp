// flash.display3D.IndexBuffer3D: uploads of 16-bit indices.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display3D/objects.hpp"
#include "core/avm2/vector_object.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
// Copies 16-bit indices out of a script Vector or ByteArray and sends them to the backend buffer.
// Both natives check the receiver and the source object, test the target range against the size
// the buffer was created with, and build a byte vector of their own. They then meet in
// send_indices, which issues the upload command.
constexpr auto kIndexKind = avm2::ObjectKind::IndexBuffer3DObject;

// Takes ownership of the bytes and moves them into the command. start counts indices, not bytes. A
// record without a context sends nothing and yields undefined.
Result<Value> send_indices(Context& cx, const IndexBufferRecord& rec, std::uint32_t start,
                           std::vector<std::uint8_t> bytes) {
    if (!rec.context) return Value::undefined();
    return send(cx, *rec.context, pr::c3d::UploadToIndexBuffer{rec.buffer, start, std::move(bytes)});
}

Result<Value> ib_upload_from_vector(Context& cx, Value self, Args args) {
    const auto* rec = record_of<IndexBufferRecord>(self, kIndexKind);
    if (!rec) return Value::undefined();
    const ParametersExt p(args);
    const auto v = p.try_get_object(0);
    if (!v) return avm2::fail(null_argument("data"));
    // A non-null object of another kind is ignored without an error; only null raises one.
    if (v->kind != avm2::ObjectKind::VectorObject) return Value::undefined();
    // Both are counted in indices. They are added in 64 bits because a 32-bit sum could wrap:
    // 4294967295 + 2 would become 1 and pass the size test.
    const std::uint32_t start = p.get_u32(1), count = p.get_u32(2);
    // Only what the buffer was made with is written.
    if (std::uint64_t{start} + count > rec->size) return avm2::fail(bad_input_size());
    std::vector<std::uint8_t> bytes;
    {
        // The borrow lasts only for this block, so it has ended before the record is changed and
        // the command is sent.
        const auto storage = avm2::vector_data(*v).vector.borrow();
        const auto& items = storage->storage;
        // Keeps the loop inside the vector when it holds fewer items than count: with count 6 and
        // 4 items, 8 bytes are built.
        const std::size_t n = std::min<std::size_t>(count, items.size());
        bytes.resize(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            const Value& e = items[i];
            // Values that are neither Integer nor Number become index 0.
            const std::uint32_t u = e.kind() == Value::Kind::Integer  ? static_cast<std::uint32_t>(e.as_integer())
                                    : e.kind() == Value::Kind::Number ? avm2::f64_to_u32(e.as_number())
                                                                      : 0u;
            // Stores the low 16 bits, low byte first. 258 becomes the bytes 2, 1, and 65537
            // becomes 1, 0 because its upper bits are dropped.
            bytes[2 * i] = static_cast<std::uint8_t>(u);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
        }
    }
    // rec is a const view, so the change has to go through record_mut.
    record_mut<IndexBufferRecord>(cx, self.as_object()).count = count;
    return send_indices(cx, *rec, start, std::move(bytes));
}

Result<Value> ib_upload_from_byte_array(Context& cx, Value self, Args args) {
    const auto* rec = record_of<IndexBufferRecord>(self, kIndexKind);
    if (!rec) return Value::undefined();
    const ParametersExt p(args);
    const auto b = p.try_get_object(0);
    if (!b) return avm2::fail(null_argument("byteArray"));
    if (b->kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    // offset is in bytes within the source, while start and count are in indices.
    const std::uint32_t offset = p.get_u32(1), start = p.get_u32(2), count = p.get_u32(3);
    std::vector<std::uint8_t> bytes;
    {
        const auto storage = avm2::byte_array_data(*b).storage.borrow();
        const auto all = storage->bytes();
        // Widened before doubling: a count of 2147483648 would otherwise wrap to 0 and pass the
        // length test.
        const std::uint64_t need = std::uint64_t{count} * 2;
        // The offset is compared first so that the subtraction cannot underflow. With 10 bytes and
        // offset 4, a count of 3 needs 6 and passes, while 4 needs 8 and fails. This test precedes
        // the target range test, so a source that is too short is reported first.
        if (offset > all.size() || all.size() - offset < need) return avm2::fail(end_of_file());
        if (std::uint64_t{start} + count > rec->size) return avm2::fail(bad_input_size());
        // Copies the bytes unchanged, so the command owns its data once the borrow ends.
        bytes.assign(all.begin() + offset, all.begin() + offset + static_cast<std::size_t>(need));
    }
    return send_indices(cx, *rec, start, std::move(bytes));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display3D_IndexBuffer3D::allocator = &abstract_class_allocator;
const NativeMethod flash_display3D_IndexBuffer3D::uploadFromVector = &ib_upload_from_vector;
const NativeMethod flash_display3D_IndexBuffer3D::uploadFromByteArray = &ib_upload_from_byte_array;
}  // namespace pennon_core::avm2::natives
