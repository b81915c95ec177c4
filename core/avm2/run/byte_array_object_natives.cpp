// Host functions of flash.utils.ByteArray that move script values (readObject,
// writeObject) and the compare-and-swap members.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/run/amf_values.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

namespace {

Result<Object> receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::ByteArrayObject) return fail(type_error(1034, {}));
    return self.as_object();
}

Result<int32_t> i32_arg(Context& cx, std::span<const Value> args, size_t i) {
    auto n = PENNON_TRY(to_number_full(*cx.machine, arg(args, i)));
    return f64_to_i32(n);
}

Result<Value> read_object(Context& cx, Value self, std::span<const Value>) {
    auto o = PENNON_TRY(receiver(self));
    std::vector<uint8_t> rest;
    ObjectEncoding encoding;
    uint64_t position;
    {
        const auto st = byte_array_data(o).storage.borrow();
        position = st->position();
        if (position > st->length()) return fail(byte_array_error_to_avm(ByteArrayError::EndOfFile));
        const auto b = st->bytes().subspan(static_cast<size_t>(position));
        rest.assign(b.begin(), b.end());
        encoding = st->object_encoding();
    }
    // Decoding may run constructors, which may touch this very byte array.
    auto r = PENNON_TRY(amf_read_value(*cx.machine, rest, encoding, "ByteArray.readObject"));
    byte_array_data_mut(cx.mc(), o).storage.borrow_mut()->set_position(position + r.taken);
    return r.value;
}

Result<Value> write_object(Context& cx, Value self, std::span<const Value> args) {
    auto o = PENNON_TRY(receiver(self));
    const auto encoding = byte_array_data(o).storage.borrow()->object_encoding();
    auto bytes = PENNON_TRY(amf_write_value_bytes(*cx.machine, arg(args, 0), encoding, "ByteArray.writeObject"));
    auto st = byte_array_data_mut(cx.mc(), o).storage.borrow_mut();
    PENNON_TRY_VOID(st->write_bytes(bytes));
    return Value::undefined();
}

// The int at a 4-aligned index in memory order (little-endian, as the
// domain-memory ops read it); swapped for the new one when it equals the
// expected one. The previous int either way.
Result<Value> swap_int_at(Context& cx, Value self, std::span<const Value> args) {
    auto index = PENNON_TRY(i32_arg(cx, args, 0));
    auto expected = PENNON_TRY(i32_arg(cx, args, 1));
    auto replacement = PENNON_TRY(i32_arg(cx, args, 2));
    auto o = PENNON_TRY(receiver(self));
    if (index < 0 || index % 4 != 0) return fail(Error::make(ErrorClass::ArgumentError, 2004, {}));
    auto st = byte_array_data_mut(cx.mc(), o).storage.borrow_mut();
    const uint64_t at = static_cast<uint64_t>(index);
    if (at + 4 > st->length()) return fail(byte_array_error_to_avm(ByteArrayError::IndexOutOfBounds));
    const auto bytes = st->bytes_mut().subspan(static_cast<size_t>(at), 4);
    uint32_t old = 0;
    for (size_t k = 0; k < 4; ++k) old |= uint32_t{bytes[k]} << (8 * k);
    if (static_cast<int32_t>(old) == expected) {
        const auto u = static_cast<uint32_t>(replacement);
        for (size_t k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(u >> (8 * k));
    }
    return Value::integer(static_cast<int32_t>(old));
}

// The previous length; the length becomes the new one when it was the
// expected one.
Result<Value> swap_length(Context& cx, Value self, std::span<const Value> args) {
    auto expected = PENNON_TRY(i32_arg(cx, args, 0));
    auto replacement = PENNON_TRY(i32_arg(cx, args, 1));
    auto o = PENNON_TRY(receiver(self));
    if (replacement < 0) return fail(byte_array_error_to_avm(ByteArrayError::IndexOutOfBounds));
    auto st = byte_array_data_mut(cx.mc(), o).storage.borrow_mut();
    const uint64_t old = st->length();
    if (old == static_cast<uint64_t>(static_cast<uint32_t>(expected)))
        PENNON_TRY_VOID(st->set_length(static_cast<uint64_t>(replacement)));
    return Value::integer(static_cast<int32_t>(old));
}

#define BA "flash.utils::ByteArray/"
#undef BA

}  // namespace
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeMethod flash_utils_ByteArray::readObject = &read_object;
const NativeMethod flash_utils_ByteArray::writeObject = &write_object;
const NativeMethod flash_utils_ByteArray::atomicCompareAndSwapIntAt = &swap_int_at;
const NativeMethod flash_utils_ByteArray::atomicCompareAndSwapLength = &swap_length;
}  // namespace pennon_core::avm2::natives
