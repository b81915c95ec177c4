// Host functions of flash.utils.ByteArray: length, position, byte order and
// encoding, the fixed-size and text reads and writes, copies between byte
// arrays, and compression.
#include "core/avm2/run/byte_array_natives.hpp"

#include <string>

#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

Avm2& machine(Context& cx) { return *cx.machine; }

Value arg(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value::undefined(); }

Result<Object> receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::ByteArrayObject) return fail(type_error(1034, {}));
    return self.as_object();
}

Result<double> number_arg(Context& cx, std::span<const Value> args, size_t i) {
    return to_number_full(machine(cx), arg(args, i));
}

Result<uint32_t> u32_arg(Context& cx, std::span<const Value> args, size_t i) {
    auto n = number_arg(cx, args, i);
    if (!n) return fail(std::move(n.error()));
    return f64_to_u32(*n);
}

Result<int32_t> i32_arg(Context& cx, std::span<const Value> args, size_t i) {
    auto n = number_arg(cx, args, i);
    if (!n) return fail(std::move(n.error()));
    return f64_to_i32(*n);
}

Result<std::string> utf8_arg(Context& cx, std::span<const Value> args, size_t i) {
    auto s = to_string_full(machine(cx), arg(args, i));
    if (!s) return fail(std::move(s.error()));
    return pennon_wstr::WStrToUtf8(s->as_wstr()).to_utf8_lossy().into_string();
}

Value uint_value(uint64_t n) {
    return n < 0x8000'0000u ? Value::integer(static_cast<int32_t>(n)) : Value::number(static_cast<double>(n));
}

// Text from bytes, a leading byte-order mark dropped.
Value text_value(Context& cx, std::span<const uint8_t> b) {
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) b = b.subspan(3);
    return Value::string(AvmString::make(cx.mc(), WString::from_utf8_bytes(pennon_wstr::Bytes(b.data(), b.size()))));
}

#define STORAGE                                \
    auto o = receiver(self);                   \
    if (!o) return fail(std::move(o.error())); \
    auto st = byte_array_data_mut(cx.mc(), *o).storage.borrow_mut();

#define READ_OR_FAIL(var, expr) \
    auto var = (expr);          \
    if (!var) return fail(byte_array_error_to_avm(var.error()));

Result<Value> get_length(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return uint_value(st->length());
}

Result<Value> set_length(Context& cx, Value self, std::span<const Value> args) {
    auto n = u32_arg(cx, args, 0);
    if (!n) return fail(std::move(n.error()));
    STORAGE
    if (auto r = st->set_length(*n); !r) return fail(std::move(r.error()));
    return Value::undefined();
}

Result<Value> get_position(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return uint_value(st->position());
}

Result<Value> set_position(Context& cx, Value self, std::span<const Value> args) {
    auto n = u32_arg(cx, args, 0);
    if (!n) return fail(std::move(n.error()));
    STORAGE
    st->set_position(*n);
    return Value::undefined();
}

Result<Value> bytes_available(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return uint_value(st->bytes_available());
}

Result<Value> get_endian(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return Value::string(
        AvmString::make(cx.mc(), WString::from_utf8(st->endian() == Endian::Big ? "bigEndian" : "littleEndian")));
}

Result<Value> set_endian(Context& cx, Value self, std::span<const Value> args) {
    auto s = utf8_arg(cx, args, 0);
    if (!s) return fail(std::move(s.error()));
    STORAGE
    if (*s == "bigEndian") st->set_endian(Endian::Big);
    else if (*s == "littleEndian") st->set_endian(Endian::Little);
    else return fail(Error::make(ErrorClass::ArgumentError, 2008, {WStr::from_latin1("endian")}));
    return Value::undefined();
}

Result<Value> get_encoding(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return Value::integer(static_cast<int32_t>(st->object_encoding()));
}

Result<Value> set_encoding(Context& cx, Value self, std::span<const Value> args) {
    auto n = u32_arg(cx, args, 0);
    if (!n) return fail(std::move(n.error()));
    STORAGE
    if (*n == 0 || *n == 3) st->set_object_encoding(*n == 0 ? ObjectEncoding::Amf0 : ObjectEncoding::Amf3);
    return Value::undefined();
}

Result<Value> clear(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    st->clear();
    return Value::undefined();
}

enum class Fixed : uint8_t { Bool, I8, U8, I16, U16, I32, U32, F32, F64 };

template <Fixed F>
Result<Value> read_fixed(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    switch (F) {
        case Fixed::Bool: {
            READ_OR_FAIL(v, st->read_u8())
            return Value::boolean(*v != 0);
        }
        case Fixed::I8: {
            READ_OR_FAIL(v, st->read_u8())
            return Value::integer(static_cast<int8_t>(*v));
        }
        case Fixed::U8: {
            READ_OR_FAIL(v, st->read_u8())
            return Value::integer(*v);
        }
        case Fixed::I16: {
            READ_OR_FAIL(v, st->read_u16())
            return Value::integer(static_cast<int16_t>(*v));
        }
        case Fixed::U16: {
            READ_OR_FAIL(v, st->read_u16())
            return Value::integer(*v);
        }
        case Fixed::I32: {
            READ_OR_FAIL(v, st->read_u32())
            return Value::integer(static_cast<int32_t>(*v));
        }
        case Fixed::U32: {
            READ_OR_FAIL(v, st->read_u32())
            return uint_value(*v);
        }
        case Fixed::F32: {
            READ_OR_FAIL(v, st->read_f32())
            return Value::number(*v);
        }
        case Fixed::F64: {
            READ_OR_FAIL(v, st->read_f64())
            return Value::number(*v);
        }
    }
    return Value::undefined();
}

template <Fixed F>
Result<Value> write_fixed(Context& cx, Value self, std::span<const Value> args) {
    Result<void> r;
    if constexpr (F == Fixed::F32 || F == Fixed::F64) {
        auto n = number_arg(cx, args, 0);
        if (!n) return fail(std::move(n.error()));
        STORAGE
        r = F == Fixed::F32 ? st->write_f32(static_cast<float>(*n)) : st->write_f64(*n);
    } else if constexpr (F == Fixed::Bool) {
        const bool b = coerce_to_boolean(arg(args, 0));
        STORAGE
        r = st->write_u8(b ? 1 : 0);
    } else {
        auto n = i32_arg(cx, args, 0);
        if (!n) return fail(std::move(n.error()));
        STORAGE
        const auto u = static_cast<uint32_t>(*n);
        if (F == Fixed::I8) r = st->write_u8(static_cast<uint8_t>(u));
        else if (F == Fixed::I16) r = st->write_u16(static_cast<uint16_t>(u));
        else r = st->write_u32(u);
    }
    if (!r) return fail(std::move(r.error()));
    return Value::undefined();
}

Result<Value> read_utf(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    const uint64_t at = st->position();
    READ_OR_FAIL(n, st->read_u16())
    auto b = st->read_bytes(*n);
    if (!b) {
        st->set_position(at);
        return fail(byte_array_error_to_avm(b.error()));
    }
    return text_value(cx, *b);
}

Result<Value> read_utf_bytes(Context& cx, Value self, std::span<const Value> args) {
    auto n = u32_arg(cx, args, 0);
    if (!n) return fail(std::move(n.error()));
    STORAGE
    READ_OR_FAIL(b, st->read_bytes(*n))
    return text_value(cx, *b);
}

Result<Value> write_utf(Context& cx, Value self, std::span<const Value> args) {
    auto s = utf8_arg(cx, args, 0);
    if (!s) return fail(std::move(s.error()));
    if (s->size() > 0xFFFF) return fail(byte_array_error_to_avm(ByteArrayError::IndexOutOfBounds));
    STORAGE
    if (auto r = st->write_u16(static_cast<uint16_t>(s->size())); !r) return fail(std::move(r.error()));
    if (auto r = st->write_bytes({reinterpret_cast<const uint8_t*>(s->data()), s->size()}); !r)
        return fail(std::move(r.error()));
    return Value::undefined();
}

Result<Value> write_utf_bytes(Context& cx, Value self, std::span<const Value> args) {
    auto s = utf8_arg(cx, args, 0);
    if (!s) return fail(std::move(s.error()));
    STORAGE
    if (auto r = st->write_bytes({reinterpret_cast<const uint8_t*>(s->data()), s->size()}); !r)
        return fail(std::move(r.error()));
    return Value::undefined();
}

// readBytes(into, offset, length): length 0 reads everything available.
Result<Value> read_bytes(Context& cx, Value self, std::span<const Value> args) {
    auto into = receiver(arg(args, 0));
    if (!into) return fail(std::move(into.error()));
    auto offset = u32_arg(cx, args, 1);
    if (!offset) return fail(std::move(offset.error()));
    auto length = u32_arg(cx, args, 2);
    if (!length) return fail(std::move(length.error()));
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    std::vector<uint8_t> copy;
    {
        auto st = byte_array_data_mut(cx.mc(), *o).storage.borrow_mut();
        const uint64_t n = *length == 0 ? st->bytes_available() : *length;
        READ_OR_FAIL(b, st->read_bytes(n))
        copy.assign(b->begin(), b->end());
    }
    auto dst = byte_array_data_mut(cx.mc(), *into).storage.borrow_mut();
    const uint64_t keep = dst->position();
    dst->set_position(*offset);
    auto r = dst->write_bytes(copy);
    dst->set_position(keep);
    if (!r) return fail(std::move(r.error()));
    return Value::undefined();
}

// writeBytes(from, offset, length): length 0 writes from the offset to the end.
Result<Value> write_bytes(Context& cx, Value self, std::span<const Value> args) {
    auto from = receiver(arg(args, 0));
    if (!from) return fail(std::move(from.error()));
    auto offset = u32_arg(cx, args, 1);
    if (!offset) return fail(std::move(offset.error()));
    auto length = u32_arg(cx, args, 2);
    if (!length) return fail(std::move(length.error()));
    std::vector<uint8_t> copy;
    {
        const auto src = byte_array_data(*from).storage.borrow();
        const uint64_t len = src->length();
        const uint64_t n = *length == 0 ? (*offset < len ? len - *offset : 0) : *length;
        if (uint64_t{*offset} + n > len) return fail(byte_array_error_to_avm(ByteArrayError::IndexOutOfBounds));
        const auto b = src->bytes().subspan(*offset, n);
        copy.assign(b.begin(), b.end());
    }
    STORAGE
    if (auto r = st->write_bytes(copy); !r) return fail(std::move(r.error()));
    return Value::undefined();
}

template <bool Compress>
Result<Value> compression(Context& cx, Value self, std::span<const Value> args) {
    std::optional<CompressionAlgorithm> a = CompressionAlgorithm::Zlib;
    if (!args.empty() && !args[0].is_undefined()) {
        auto s = to_string_full(machine(cx), args[0]);
        if (!s) return fail(std::move(s.error()));
        std::u16string name;
        const WStr w = s->as_wstr();
        for (uint32_t i = 0; i < w.len(); ++i) name.push_back(static_cast<char16_t>(w.at(i)));
        a = compression_algorithm(name);
        if (!a) return fail(Error::make(ErrorClass::ArgumentError, 2008, {WStr::from_latin1("algorithm")}));
    }
    STORAGE
    auto r = Compress ? st->compress(*a) : st->decompress(*a);
    if (!r) return fail(std::move(r.error()));
    return Value::undefined();
}

Result<Value> to_string(Context& cx, Value self, std::span<const Value>) {
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    const auto st = byte_array_data(*o).storage.borrow();
    return text_value(cx, st->bytes());
}

#define BA "flash.utils::ByteArray/"

constexpr HostMethod kByteArrayHosts[] = {
    {BA "get length", &get_length},
    {BA "set length", &set_length},
    {BA "get position", &get_position},
    {BA "set position", &set_position},
    {BA "get bytesAvailable", &bytes_available},
    {BA "get endian", &get_endian},
    {BA "set endian", &set_endian},
    {BA "get objectEncoding", &get_encoding},
    {BA "set objectEncoding", &set_encoding},
    {BA "clear", &clear},
    {BA "readBoolean", &read_fixed<Fixed::Bool>},
    {BA "readByte", &read_fixed<Fixed::I8>},
    {BA "readUnsignedByte", &read_fixed<Fixed::U8>},
    {BA "readShort", &read_fixed<Fixed::I16>},
    {BA "readUnsignedShort", &read_fixed<Fixed::U16>},
    {BA "readInt", &read_fixed<Fixed::I32>},
    {BA "readUnsignedInt", &read_fixed<Fixed::U32>},
    {BA "readFloat", &read_fixed<Fixed::F32>},
    {BA "readDouble", &read_fixed<Fixed::F64>},
    {BA "readUTF", &read_utf},
    {BA "readUTFBytes", &read_utf_bytes},
    {BA "readMultiByte", &read_utf_bytes},
    {BA "readBytes", &read_bytes},
    {BA "writeBoolean", &write_fixed<Fixed::Bool>},
    {BA "writeByte", &write_fixed<Fixed::I8>},
    {BA "writeShort", &write_fixed<Fixed::I16>},
    {BA "writeInt", &write_fixed<Fixed::I32>},
    {BA "writeUnsignedInt", &write_fixed<Fixed::U32>},
    {BA "writeFloat", &write_fixed<Fixed::F32>},
    {BA "writeDouble", &write_fixed<Fixed::F64>},
    {BA "writeUTF", &write_utf},
    {BA "writeUTFBytes", &write_utf_bytes},
    {BA "writeMultiByte", &write_utf_bytes},
    {BA "writeBytes", &write_bytes},
    {BA "compress", &compression<true>},
    {BA "uncompress", &compression<false>},
    {BA "toString", &to_string},
};

#undef BA

}  // namespace

std::span<const HostMethod> byte_array_host_methods() noexcept { return kByteArrayHosts; }

}  // namespace pennon_core::avm2
