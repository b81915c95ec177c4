// Host functions of flash.utils.ByteArray: length, position, byte order and
// encoding, the fixed-size and text reads and writes, copies between byte
// arrays, and compression. A receiver that is no ByteArray gives undefined.
#include "core/avm2/run/byte_array_natives.hpp"

#include <string>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/text_encoding.hpp"
#include "wstr/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

// The host functions here turn AS3 arguments into calls on the storage behind `this`, which holds
// the bytes, the position, the byte order and the object encoding, and turn the outcome into an
// AS3 value or an error. Arguments are converted before the storage is borrowed, so a null
// argument is reported even when the receiver is no ByteArray. Reads hand back nothing when too
// few bytes are left, which becomes the end-of-file error. The default encoding is the exception:
// it lives on the Context. The definitions at the end bind the functions and their template
// instantiations to AS3 method names.
constexpr uint64_t kMax = ByteArrayStorage::kMaxLength;

// The kind test is what makes it valid to ask for byte-array data on the result. The test for
// being an object has to come first, because as_object is read right after it.
std::optional<Object> receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::ByteArrayObject) return std::nullopt;
    return self.as_object();
}

// Raised when a required string or object argument is missing or null; `name` is the AS3 parameter
// name put into the message.
Error non_null(std::string_view name) { return Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1(name)}); }
// Raised for a value that is present but outside the accepted set, as for endian and
// objectEncoding.
Error not_accepted(std::string_view name) {
    return Error::make(ErrorClass::ArgumentError, 2008, {WStr::from_latin1(name)});
}
// Used where a write would end past kMax, and for text too long for a 16-bit length prefix.
Error range_error() { return byte_array_error_to_avm(ByteArrayError::IndexOutOfBounds); }
Error eof_error() { return byte_array_error_to_avm(ByteArrayError::EndOfFile); }

// Values that fit an int stay integers and larger ones become doubles, so they never turn
// negative: 0x7FFFFFFF gives the integer 2147483647, 0x80000000 the number 2147483648.
Value uint_value(uint64_t n) {
    return n < 0x8000'0000u ? Value::integer(static_cast<int32_t>(n)) : Value::number(static_cast<double>(n));
}

Value string_value(Context& cx, WString s) { return Value::string(AvmString::make(cx.mc(), std::move(s))); }

// The size of the result counts bytes, not characters, which write_utf needs for its prefix: "é"
// gives 2.
std::string utf8_of(AvmString s) { return pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string(); }

// Copies UTF-16 code units one for one, so a surrogate pair stays two units and an unpaired
// surrogate passes through unchanged.
std::u16string units_of(AvmString s) {
    const WStr w = s.as_wstr();
    std::u16string out(w.len(), u'\0');
    for (uint32_t i = 0; i < w.len(); ++i) out[i] = static_cast<char16_t>(w.at(i));
    return out;
}

// A view without a copy: the string must outlive the span, so callers pass a named local and not a
// temporary.
std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A UTF text body: a leading UTF-8 mark skipped, the text ending at the
// first zero byte, decoded leniently.
Value utf_body_value(Context& cx, std::span<const uint8_t> b) {
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) b = b.subspan(3);
    // The cut is made on bytes the caller has already read, so whatever follows the zero is
    // consumed yet left out of the text: 41 42 00 43 gives "AB" from a four-byte body.
    for (size_t i = 0; i < b.size(); ++i) {
        if (b[i] == 0) {
            b = b.first(i);
            break;
        }
    }
    return string_value(cx, WString::from_utf8_bytes(pennon_wstr::Bytes(b.data(), b.size())));
}

// The mutable storage of `this`, or undefined from the native.
#define STORAGE                        \
    const auto o = receiver(self);     \
    if (!o) return Value::undefined(); \
    auto st = byte_array_data_mut(cx.mc(), *o).storage.borrow_mut();

Result<Value> get_length(Context& cx, Value self, std::span<const Value>) {
    // STORAGE can return from the function, and it leaves `st` mutably borrowed until the
    // enclosing scope ends. It needs `cx` and `self` in scope and declares `o` and `st`, so it
    // fits once per scope.
    STORAGE
    return uint_value(st->length());
}

// Growth adds a sixty-fourth of the new bytes to the collector's debt.
void charge_growth(Context& cx, uint64_t added) {
    // A growth of 65536 bytes adds 1024 to the debt; zero growth leaves the collector alone.
    if (added != 0) cx.mc().core().add_artificial_debt(static_cast<double>(added) / 64.0);
}

Result<Value> set_length(Context& cx, Value self, std::span<const Value> args) {
    const uint32_t n = ParametersExt(args).get_u32(0);
    STORAGE
    const uint64_t before = st->length();
    PENNON_TRY_VOID(st->set_length(n));
    // The comparison guards the unsigned subtraction against wrapping when the array shrinks: 100
    // to 164 charges 64, 100 to 40 charges 0. A failed resize has already returned and charges
    // nothing.
    charge_growth(cx, n > before ? n - before : 0);
    return Value::undefined();
}

Result<Value> get_position(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return uint_value(st->position());
}

// No comparison with the length is made here; the number goes to the storage as given.
Result<Value> set_position(Context& cx, Value self, std::span<const Value> args) {
    const uint32_t n = ParametersExt(args).get_u32(0);
    STORAGE
    st->set_position(n);
    return Value::undefined();
}

Result<Value> bytes_available(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return uint_value(st->bytes_available());
}

Result<Value> get_endian(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    return string_value(cx, WString::from_utf8(st->endian() == Endian::Big ? "bigEndian" : "littleEndian"));
}

Result<Value> set_endian(Context& cx, Value self, std::span<const Value> args) {
    const auto s = ParametersExt(args).try_get_string(0);
    if (!s) return fail(non_null("endian"));
    STORAGE
    const WStr w = s->as_wstr();
    // The match is exact, including case. Any other string gives error 2008 and leaves the byte
    // order as it was, while null was refused above with 2007.
    if (w == WStr::from_latin1("bigEndian")) st->set_endian(Endian::Big);
    else if (w == WStr::from_latin1("littleEndian")) st->set_endian(Endian::Little);
    else return fail(not_accepted("endian"));
    return Value::undefined();
}

Result<Value> get_encoding(Context& cx, Value self, std::span<const Value>) {
    // Script sees the enumerator's own number, so the underlying values of ObjectEncoding are part
    // of the AS3 interface and must not be renumbered.
    STORAGE
    return Value::integer(static_cast<int32_t>(st->object_encoding()));
}

Result<Value> set_encoding(Context& cx, Value self, std::span<const Value> args) {
    const uint32_t n = ParametersExt(args).get_u32(0);
    STORAGE
    if (n != 0 && n != 3) return fail(not_accepted("objectEncoding"));
    // Only 0 and 3 get this far. The default-encoding setter folds other numbers into these two,
    // whereas here 1 or 2 is an error and the encoding stays unchanged.
    st->set_object_encoding(n == 0 ? ObjectEncoding::Amf0 : ObjectEncoding::Amf3);
    return Value::undefined();
}

Result<Value> get_default_encoding(Context& cx, Value, std::span<const Value>) {
    // The value belongs to the Context, shared by all byte arrays, so the receiver is ignored.
    return Value::integer(cx.default_object_encoding);
}

// 0 to 2 store 0, 3 and above 3.
Result<Value> set_default_encoding(Context& cx, Value, std::span<const Value> args) {
    cx.default_object_encoding = ParametersExt(args).get_u32(0) < 3 ? 0 : 3;
    return Value::undefined();
}

Result<Value> clear(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    st->clear();
    return Value::undefined();
}

// Selects the width and the signedness of a read or write at compile time. Writes use I8 and I16
// for both signs, since the low bits are the same; a U8 or U16 write would fall into the 32-bit
// branch of write_fixed.
enum class Fixed : uint8_t { Bool, I8, U8, I16, U16, I32, U32, F32, F64 };

// Integers are read unsigned at their width and then reinterpreted: the byte 0xFF gives -1 for I8
// and 255 for U8. A short read fails before any conversion.
template <Fixed F>
Result<Value> read_fixed(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    if constexpr (F == Fixed::Bool || F == Fixed::I8 || F == Fixed::U8) {
        const auto v = st->read_fixed<uint8_t>();
        if (!v) return fail(eof_error());
        if constexpr (F == Fixed::Bool) return Value::boolean(*v != 0);
        else if constexpr (F == Fixed::I8) return Value::integer(static_cast<int8_t>(*v));
        else return Value::integer(*v);
    } else if constexpr (F == Fixed::I16 || F == Fixed::U16) {
        const auto v = st->read_fixed<uint16_t>();
        if (!v) return fail(eof_error());
        if constexpr (F == Fixed::I16) return Value::integer(static_cast<int16_t>(*v));
        else return Value::integer(*v);
    } else if constexpr (F == Fixed::I32 || F == Fixed::U32) {
        const auto v = st->read_fixed<uint32_t>();
        if (!v) return fail(eof_error());
        // 0xFFFFFFFF becomes -1 here, while the unsigned case goes through uint_value and gives
        // 4294967295 as a number.
        if constexpr (F == Fixed::I32) return Value::integer(static_cast<int32_t>(*v));
        else return uint_value(*v);
    } else if constexpr (F == Fixed::F32) {
        const auto v = st->read_fixed<float>();
        if (!v) return fail(eof_error());
        return Value::number(*v);
    } else {
        const auto v = st->read_fixed<double>();
        if (!v) return fail(eof_error());
        return Value::number(*v);
    }
}

template <Fixed F>
Result<Value> write_fixed(Context& cx, Value self, std::span<const Value> args) {
    const ParametersExt p(args);
    // Declared outside the branches because each one opens its own borrow, which ends with the
    // branch; a failure is passed on afterwards.
    Result<void> r;
    if constexpr (F == Fixed::F32 || F == Fixed::F64) {
        const double n = p.get_f64(0);
        STORAGE
        r = F == Fixed::F32 ? st->write_fixed(static_cast<float>(n)) : st->write_fixed(n);
    } else if constexpr (F == Fixed::Bool) {
        const bool b = p.get_bool(0);
        STORAGE
        r = st->write_fixed(static_cast<uint8_t>(b ? 1 : 0));
    } else {
        // Signed input is carried as its 32-bit pattern and then cut to the low bits.
        // writeByte(300) stores 0x2C, which is 44, and writeShort(-2) stores 0xFFFE.
        const auto u = static_cast<uint32_t>(F == Fixed::U32 ? p.get_u32(0) : static_cast<uint32_t>(p.get_i32(0)));
        STORAGE
        if constexpr (F == Fixed::I8) r = st->write_fixed(static_cast<uint8_t>(u));
        else if constexpr (F == Fixed::I16) r = st->write_fixed(static_cast<uint16_t>(u));
        else r = st->write_fixed(u);
    }
    PENNON_TRY_VOID(r);
    return Value::undefined();
}

// The length bytes stay read when the body is short.
Result<Value> read_utf(Context& cx, Value self, std::span<const Value>) {
    STORAGE
    const auto n = st->read_fixed<uint16_t>();
    if (!n) return fail(eof_error());
    // The prefix counts bytes, not characters, so it can be used directly as the read size.
    const auto b = st->read_bytes(*n);
    if (!b) return fail(eof_error());
    return utf_body_value(cx, *b);
}

Result<Value> read_utf_bytes(Context& cx, Value self, std::span<const Value> args) {
    const uint32_t n = ParametersExt(args).get_u32(0);
    STORAGE
    const auto b = st->read_bytes(n);
    // A count larger than what is left is an error; the text is not shortened to fit.
    if (!b) return fail(eof_error());
    return utf_body_value(cx, *b);
}

// The length prefix stays written when the body would pass the cap.
Result<Value> write_utf(Context& cx, Value self, std::span<const Value> args) {
    const auto s = ParametersExt(args).try_get_string(0);
    if (!s) return fail(non_null("value"));
    const std::string text = utf8_of(*s);
    // The limit applies to UTF-8 bytes: 40000 two-byte characters make 80000 bytes and are refused
    // although their count would fit. Nothing has been written at this point.
    if (text.size() > 0xFFFF) return fail(range_error());
    STORAGE
    if (st->position() > kMax - 2) return fail(range_error());
    PENNON_TRY_VOID(st->write_fixed(static_cast<uint16_t>(text.size())));
    // The position is already past the two prefix bytes, so this sum is where the body would end.
    // Ending exactly at kMax is allowed.
    if (st->position() + text.size() > kMax) return fail(range_error());
    PENNON_TRY_VOID(st->write_bytes(bytes_of(text)));
    return Value::undefined();
}

// Writes the bare bytes with no prefix, so the 65535-byte limit of write_utf does not apply and a
// reader has to know the length by other means.
Result<Value> write_utf_bytes(Context& cx, Value self, std::span<const Value> args) {
    const auto s = ParametersExt(args).try_get_string(0);
    if (!s) return fail(non_null("value"));
    const std::string text = utf8_of(*s);
    STORAGE
    PENNON_TRY_VOID(st->write_bytes(bytes_of(text)));
    return Value::undefined();
}

Result<Value> read_multi_byte(Context& cx, Value self, std::span<const Value> args) {
    const ParametersExt p(args);
    const uint32_t length = p.get_u32(0);
    const auto label = p.try_get_string(1);
    if (!label) return fail(non_null("charSet"));
    // The bytes are copied out so that the borrow ends with the block below and decoding works on
    // memory independent of the storage.
    std::vector<uint8_t> body;
    {
        STORAGE
        const auto b = st->read_bytes(length);
        if (!b) return fail(eof_error());
        body.assign(b->begin(), b->end());
    }
    const std::u16string units = text_encoding::read_multi_byte_text(utf8_of(*label), body);
    WString out = WString::with_capacity(units.size(), true);
    // Units are pushed as they come, so surrogate pairs stay two units.
    for (const char16_t u : units) out.push(u);
    return string_value(cx, std::move(out));
}

Result<Value> write_multi_byte(Context& cx, Value self, std::span<const Value> args) {
    const ParametersExt p(args);
    const auto value = p.try_get_string(0);
    // The value is tested before the character set, so when both are null the error names "value".
    if (!value) return fail(non_null("value"));
    const auto label = p.try_get_string(1);
    if (!label) return fail(non_null("charSet"));
    // Encoding into a separate buffer comes first, so the storage is borrowed just for the write.
    const std::vector<uint8_t> bytes = text_encoding::write_multi_byte_bytes(utf8_of(*label), units_of(*value));
    STORAGE
    PENNON_TRY_VOID(st->write_bytes(bytes));
    return Value::undefined();
}

// readBytes(into, offset, length): length 0 reads everything available; the
// bytes land at `offset` of the target, whose position stays.
Result<Value> read_bytes(Context& cx, Value self, std::span<const Value> args) {
    const ParametersExt p(args);
    const auto into = p.try_get_object(0);
    if (!into) return fail(non_null("bytes"));
    const uint32_t offset = p.get_u32(1);
    const uint32_t length = p.get_u32(2);
    const auto o = receiver(self);
    // A target of another kind gives undefined without an error, unlike a null target, which was
    // refused above.
    if (!o || into->kind != ObjectKind::ByteArrayObject) return Value::undefined();
    // Source and target share one storage here, so it is borrowed once and the copy is described
    // by offsets instead of a span into bytes that the write may resize.
    if (into->ptr == o->ptr) {
        auto st = byte_array_data_mut(cx.mc(), *o).storage.borrow_mut();
        const uint64_t n = length == 0 ? st->bytes_available() : length;
        const uint64_t before = st->length();
        // The arguments are source start, count and destination start: with position 2, length 3
        // and offset 10, bytes 2 to 4 land at 10 to 12.
        PENNON_TRY_VOID(st->write_at_within(st->position(), n, offset));
        // The unsigned difference relies on the copy never making the storage shorter.
        charge_growth(cx, st->length() - before);
        return Value::undefined();
    }
    auto src = byte_array_data_mut(cx.mc(), *o).storage.borrow_mut();
    auto dst = byte_array_data_mut(cx.mc(), *into).storage.borrow_mut();
    const uint64_t n = length == 0 ? src->bytes_available() : length;
    // This advances the source, so its position stays moved even if the range test below fails.
    const auto b = src->read_bytes(n);
    if (!b) return fail(eof_error());
    // The sum is taken in 64 bits: offset 0xFFFFFFFF plus 1 is 4294967296 and does not wrap to 0.
    if (uint64_t{offset} + n > kMax) return fail(range_error());
    const uint64_t keep = dst->position();
    // write_bytes writes at the position, so the target's position is borrowed as the destination
    // and put back afterwards.
    dst->set_position(offset);
    auto r = dst->write_bytes(*b);
    // Restored before the result is examined, so a failed write does not leave the position at the
    // offset. It is capped at the length: a saved 20 with a length of 12 becomes 12.
    dst->set_position(std::min<uint64_t>(keep, dst->length()));
    PENNON_TRY_VOID(r);
    return Value::undefined();
}

// writeBytes(from, offset, length): length 0 writes from the offset to the
// source's end; the source's position is not used.
Result<Value> write_bytes(Context& cx, Value self, std::span<const Value> args) {
    const ParametersExt p(args);
    const auto from = p.try_get_object(0);
    if (!from) return fail(non_null("bytes"));
    const uint32_t offset = p.get_u32(1);
    const uint32_t length = p.get_u32(2);
    const auto o = receiver(self);
    if (!o || from->kind != ObjectKind::ByteArrayObject) return Value::undefined();
    if (from->ptr == o->ptr) {
        auto st = byte_array_data_mut(cx.mc(), *o).storage.borrow_mut();
        const uint64_t len = st->length();
        // With length 0, a storage of 10 bytes and offset 4 give 6; an offset of 12 gives 0, since
        // the subtraction would wrap.
        const uint64_t n = length == 0 ? (offset < len ? len - offset : 0) : length;
        PENNON_TRY_VOID(st->write_at_within(offset, n, st->position()));
        // The copy takes explicit offsets, so the position is moved past the written bytes here,
        // and only after success.
        st->set_position(st->position() + n);
        return Value::undefined();
    }
    // A read-only borrow is enough for the source, because its position does not move.
    const auto src = byte_array_data(*from).storage.borrow();
    auto dst = byte_array_data_mut(cx.mc(), *o).storage.borrow_mut();
    const uint64_t len = src->length();
    const uint64_t n = length == 0 ? (offset < len ? len - offset : 0) : length;
    // The offset is tested first so that the subtraction cannot wrap. With 10 bytes and offset 6,
    // length 4 passes and 5 fails; an offset past the end fails even when there is nothing to
    // copy.
    if (offset > len || len - offset < n) return fail(eof_error());
    PENNON_TRY_VOID(dst->write_bytes(src->bytes().subspan(offset, static_cast<size_t>(n))));
    return Value::undefined();
}

template <bool Compress>
Result<Value> compression(Context& cx, Value self, std::span<const Value> args) {
    const auto name = ParametersExt(args).try_get_string(0);
    if (!name) return fail(non_null("algorithm"));
    const auto a = compression_algorithm(units_of(*name));
    // An unknown algorithm name is refused before the storage is touched.
    if (!a) return fail(Error::make(ErrorClass::IOError, 2058, {}));
    STORAGE
    if constexpr (Compress) {
        PENNON_TRY_VOID(st->compress(*a));
    } else {
        auto decoded = PENNON_TRY(st->decompress(*a));
        // The count returned by decompress is what the collector is charged with.
        charge_growth(cx, decoded);
    }
    return Value::undefined();
}

Result<Value> to_string(Context& cx, Value self, std::span<const Value>) {
    const auto o = receiver(self);
    if (!o) return Value::undefined();
    const auto st = byte_array_data(*o).storage.borrow();
    // Converts the whole contents from the first byte, whatever the position, and unlike the UTF
    // reads does not stop at a zero byte.
    return string_value(cx, strip_bom(st->bytes()));
}

#define BA "flash.utils::ByteArray/"
#undef BA

}  // namespace

// Chooses the decoding from the leading mark: UTF-8, UTF-16 in either byte order, or UTF-8 when
// there is none. It stands outside the unnamed namespace, so other files can link to it.
WString strip_bom(std::span<const uint8_t> b) {
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return WString::from_utf8_bytes(pennon_wstr::Bytes(b.data() + 3, b.size() - 3));
    // At least one byte must follow the two-byte mark; a mark on its own falls through to the
    // UTF-8 decoding at the end.
    if (b.size() >= 3 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
        const bool big = b[0] == 0xFE;
        // The division drops an odd last byte: 7 bytes hold the mark, 2 units and one byte that is
        // ignored.
        const size_t units = (b.size() - 2) / 2;
        WString out = WString::with_capacity(units, true);
        for (size_t i = 0; i < units; ++i) {
            // FE FF 00 41 and FF FE 41 00 both give the unit 0x0041.
            const uint8_t hi = big ? b[2 + 2 * i] : b[3 + 2 * i];
            const uint8_t lo = big ? b[3 + 2 * i] : b[2 + 2 * i];
            out.push(static_cast<uint16_t>(hi << 8 | lo));
        }
        return out;
    }
    return WString::from_utf8_bytes(pennon_wstr::Bytes(b.data(), b.size()));
}
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// The qualified name is needed because an initializer of a static member looks names up in its
// class first, where plain get_length would find the member being defined. Natives whose names
// differ from the member's can go without it.
const NativeMethod flash_utils_ByteArray::get_length = &pennon_core::avm2::get_length;
const NativeMethod flash_utils_ByteArray::set_length = &pennon_core::avm2::set_length;
const NativeMethod flash_utils_ByteArray::get_position = &pennon_core::avm2::get_position;
const NativeMethod flash_utils_ByteArray::set_position = &pennon_core::avm2::set_position;
const NativeMethod flash_utils_ByteArray::get_bytesAvailable = &bytes_available;
const NativeMethod flash_utils_ByteArray::get_endian = &pennon_core::avm2::get_endian;
const NativeMethod flash_utils_ByteArray::set_endian = &pennon_core::avm2::set_endian;
const NativeMethod flash_utils_ByteArray::get_objectEncoding = &get_encoding;
const NativeMethod flash_utils_ByteArray::set_objectEncoding = &set_encoding;
const NativeMethod flash_utils_ByteArray::get_defaultObjectEncoding = &get_default_encoding;
const NativeMethod flash_utils_ByteArray::set_defaultObjectEncoding = &set_default_encoding;
const NativeMethod flash_utils_ByteArray::clear = &pennon_core::avm2::clear;
// The instantiation alone decides width and sign, so readByte and readUnsignedByte differ just in
// this argument.
const NativeMethod flash_utils_ByteArray::readBoolean = &read_fixed<Fixed::Bool>;
const NativeMethod flash_utils_ByteArray::readByte = &read_fixed<Fixed::I8>;
const NativeMethod flash_utils_ByteArray::readUnsignedByte = &read_fixed<Fixed::U8>;
const NativeMethod flash_utils_ByteArray::readShort = &read_fixed<Fixed::I16>;
const NativeMethod flash_utils_ByteArray::readUnsignedShort = &read_fixed<Fixed::U16>;
const NativeMethod flash_utils_ByteArray::readInt = &read_fixed<Fixed::I32>;
const NativeMethod flash_utils_ByteArray::readUnsignedInt = &read_fixed<Fixed::U32>;
const NativeMethod flash_utils_ByteArray::readFloat = &read_fixed<Fixed::F32>;
const NativeMethod flash_utils_ByteArray::readDouble = &read_fixed<Fixed::F64>;
const NativeMethod flash_utils_ByteArray::readUTF = &read_utf;
const NativeMethod flash_utils_ByteArray::readUTFBytes = &read_utf_bytes;
const NativeMethod flash_utils_ByteArray::readMultiByte = &read_multi_byte;
const NativeMethod flash_utils_ByteArray::readBytes = &read_bytes;
const NativeMethod flash_utils_ByteArray::writeBoolean = &write_fixed<Fixed::Bool>;
// Serves signed and unsigned bytes alike, because the value is cut to its low 8 bits.
const NativeMethod flash_utils_ByteArray::writeByte = &write_fixed<Fixed::I8>;
const NativeMethod flash_utils_ByteArray::writeShort = &write_fixed<Fixed::I16>;
const NativeMethod flash_utils_ByteArray::writeInt = &write_fixed<Fixed::I32>;
const NativeMethod flash_utils_ByteArray::writeUnsignedInt = &write_fixed<Fixed::U32>;
const NativeMethod flash_utils_ByteArray::writeFloat = &write_fixed<Fixed::F32>;
const NativeMethod flash_utils_ByteArray::writeDouble = &write_fixed<Fixed::F64>;
const NativeMethod flash_utils_ByteArray::writeUTF = &write_utf;
const NativeMethod flash_utils_ByteArray::writeUTFBytes = &write_utf_bytes;
const NativeMethod flash_utils_ByteArray::writeMultiByte = &write_multi_byte;
const NativeMethod flash_utils_ByteArray::writeBytes = &write_bytes;
const NativeMethod flash_utils_ByteArray::compress = &compression<true>;
const NativeMethod flash_utils_ByteArray::uncompress = &compression<false>;
const NativeMethod flash_utils_ByteArray::toString = &to_string;
}  // namespace pennon_core::avm2::natives
