// flash.net.Socket: the object's key into the player's Sockets, whose entry
// holds the receive and send buffers; reads take from the front of the one,
// writes append to the other, flush hands it to the connection. Events come
// from the tick's delivery of the navigator's socket actions.
#include <bit>
#include <cstring>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/flash/net/socket_reads.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/amf_values.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/text_encoding.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/net/sockets.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_core::SocketKey;
using pennon_core::SocketReadBuffer;
using SockData = avm2::PayloadObjectData<avm2::SocketPayload>;

// The kind test every native here makes through SOCKET_RECEIVER before it touches the payload. The
// payload accessors below cast without checking, so calling them on another kind of object would
// read the wrong layout.
bool is_socket_object(Value self) {
    return self.is_object() && self.as_object().kind == avm2::ObjectKind::SocketObject;
}

const avm2::SocketPayload& sock_read(Value self) { return avm2::payload_of<avm2::SocketPayload>(self.as_object()); }
// Mutable payload access goes through ptr.write with the mutation context, while sock_read stays
// const. The static_cast is unchecked, so the receiver must already have passed is_socket_object.
avm2::SocketPayload& sock_write(Context& cx, Value self) {
    return static_cast<SockData&>(self.as_object().ptr.write(cx.mc())).payload;
}

// The key as last stored by connect, or nullopt before the first one. close does not clear
// has_handle, so a key here does not prove that its entry still exists; the table has to be asked
// as well.
std::optional<SocketKey> sock_key(Value self) {
    const auto& p = sock_read(self);
    if (!p.has_handle) return std::nullopt;
    return SocketKey{p.index, p.version};
}

// The table belongs to the player root, not to the script object. An object holds just an index
// and a version, and each native looks its entry up afresh.
pennon_core::Sockets& sock_table(Context& cx) { return update_context(cx).root.sockets; }

avm2::Endian sock_endian(Value self) { return sock_read(self).big_endian ? avm2::Endian::Big : avm2::Endian::Little; }

// The one error for every operation that needs a connection: reads, writes, flush and close.
avm2::Error sock_invalid() { return avm2::Error::make(avm2::ErrorClass::IOError, 2002, {}); }
avm2::Error sock_eof_error() { return avm2::byte_array_error_to_avm(avm2::ByteArrayError::EndOfFile); }
// Used where a size passes a limit: a writeUTF text over 65535 bytes, or a readBytes target that
// would outgrow ByteArray's maximum length.
avm2::Error sock_range_error() { return avm2::byte_array_error_to_avm(avm2::ByteArrayError::IndexOutOfBounds); }

// The key of a connected socket, or IOError #2002; asked before any argument.
avm2::Result<SocketKey> sock_connected_key(Context& cx, Value self) {
    const auto key = sock_key(self);
    // Both tests are needed: the first covers an object that never connected, the second a key
    // whose connection is pending, refused or gone.
    if (!key || !sock_table(cx).connected(*key)) return avm2::fail(sock_invalid());
    return *key;
}

// The receive buffer of a connected socket (the entry holds it).
avm2::Result<SocketReadBuffer*> sock_receive_buffer(Context& cx, Value self) {
    auto key = PENNON_TRY(sock_connected_key(cx, self));
    return sock_table(cx).read_buffer(key);
}
// The send-side twin of sock_receive_buffer. The pointer leads into the table's entry, so it must
// not be kept across anything that can run script, which could close or reconnect the socket.
avm2::Result<std::vector<std::uint8_t>*> sock_send_buffer(Context& cx, Value self) {
    auto key = PENNON_TRY(sock_connected_key(cx, self));
    return sock_table(cx).write_buffer(key);
}

// Returns from the enclosing native, so a receiver of another kind yields undefined and no error.
// It has to come first in each body because the payload accessors rely on it.
#define SOCKET_RECEIVER \
    if (!is_socket_object(self)) return Value::undefined();
// Declares a reference called `name` in the native's own scope, after the receiver and connection
// checks. Since it expands to several statements with early returns, it belongs at the top level
// of a function body, never under an unbraced if.
#define RECEIVE_BUFFER(name)                       \
    SOCKET_RECEIVER                                \
    auto name##_r = sock_receive_buffer(cx, self); \
    PENNON_TRY_VOID(name##_r);                     \
    SocketReadBuffer& name = **name##_r;
// As RECEIVE_BUFFER, for the send buffer. Natives append straight to this vector, and the bytes
// stay there until flush is called on the table.
#define SEND_BUFFER(name)                       \
    SOCKET_RECEIVER                             \
    auto name##_r = sock_send_buffer(cx, self); \
    PENNON_TRY_VOID(name##_r);                  \
    std::vector<std::uint8_t>& name = **name##_r;

// Values below 2^31 become an integer and larger ones a Number, so none turns negative: 0x7FFFFFFF
// stays an int, while 0x80000000 becomes 2147483648.0.
Value sock_uint_value(std::uint64_t n) {
    return n < 0x8000'0000u ? Value::integer(static_cast<std::int32_t>(n)) : Value::number(static_cast<double>(n));
}

// UTF-16 code units for the multi-byte encoder, copied one by one without pairing surrogates.
// Anything that is not a string, null included, gives the text "null".
std::u16string sock_units_of(Value v) {
    if (!v.is_string()) return u"null";
    const pennon_wstr::WStr w = v.as_string().as_wstr();
    std::u16string out(w.len(), u'\0');
    for (std::uint32_t i = 0; i < w.len(); ++i) out[i] = static_cast<char16_t>(w.at(i));
    return out;
}

// The shared last step of readUTF and readUTFBytes. It builds a new string from the bytes, so the
// span need live no longer than the call.
Value sock_utf8_text(Context& cx, std::span<const std::uint8_t> b) {
    const pennon_wstr::WString s = pennon_wstr::WString::from_utf8_bytes(pennon_wstr::Bytes(b.data(), b.size()));
    return string_value(cx, s.as_wstr());
}

// --- connection ---------------------------------------------------------

Result<Value> sock_connect(Context& cx, Value self, Args args) {
    SOCKET_RECEIVER
    const ParametersExt p(args);
    // Arguments are read and the port checked before the table is touched, so a rejected call
    // leaves the object's earlier key as it was.
    const std::string host_text = utf8_or_null(p.get_value(0));
    const std::uint32_t port = p.get_u32(1);
    // 65535 passes and 65536 is a SecurityError #2003. This check is what makes the later cast to
    // uint16_t lossless.
    if (port > 65535) return avm2::fail(avm2::Error::make(avm2::ErrorClass::SecurityError, 2003, {}));
    if (auto refused = networking_refused(cx, "Socket.connect")) return avm2::fail(std::move(*refused));
    // The host ends at its first zero character: "a.b\0c" becomes "a.b". Without one, find returns
    // npos and substr keeps the whole text.
    std::string host = host_text.substr(0, host_text.find('\0'));
    pennon_core::UpdateContext& ctx = update_context(cx);
    // The timeout is read here, at connect time, so setting it later affects the next connect and
    // not this one.
    const std::chrono::milliseconds timeout(sock_read(self).timeout);
    auto secure =
        PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_net_SecureSocket));
    // A movie that asks for TLS never gets a plain connection: this player has
    // none (isSupported is false), so the connection fails and nothing is sent.
    const bool refused = avm2::is_of_type(self.as_object(), secure);
    // The host is logged before the call below, which moves it away on the plain path.
    if (refused)
        PENNON_WARN("avm2", "SecureSocket.connect to {}:{}: TLS is not supported, no connection is made", host, port);
    // Both paths hand over the object and its previous key, if any, and both return a new key. A
    // refused SecureSocket therefore ends up with an entry of its own, like a normal one.
    const SocketKey key =
        refused ? ctx.root.sockets.open_refused(self.as_object().ptr.erase(), sock_key(self))
                : ctx.root.sockets.open_socket(ctx, self.as_object().ptr.erase(), sock_key(self), std::move(host),
                                               static_cast<std::uint16_t>(port), timeout);
    // The new key replaces the old one whole; index and version must change together, as a mixed
    // pair would name no entry that this object opened. Connect returns now, and whether the
    // socket is connected is for the table to say.
    auto& payload = sock_write(cx, self);
    payload.has_handle = true;
    payload.index = key.index;
    payload.version = key.version;
    return Value::undefined();
}

// The entry goes and the object keeps its stale key: no close event.
Result<Value> sock_close(Context& cx, Value self, Args) {
    // Closing a socket that is not connected is an IOError #2002, so a movie that calls close
    // before any connect gets the error rather than a quiet no-op.
    SOCKET_RECEIVER
    auto key = PENNON_TRY(sock_connected_key(cx, self));
    sock_table(cx).close(key);
    return Value::undefined();
}

Result<Value> sock_flush(Context& cx, Value self, Args) {
    SOCKET_RECEIVER
    auto key = PENNON_TRY(sock_connected_key(cx, self));
    // Written bytes only gather in the entry's buffer until this call. With no connection it fails
    // with #2002, as the writes do.
    sock_table(cx).flush(key);
    return Value::undefined();
}

// Never fails: an object without a key, or with one the table no longer counts as connected,
// simply reads false.
Result<Value> sock_get_connected(Context& cx, Value self, Args) {
    SOCKET_RECEIVER
    const auto key = sock_key(self);
    return Value::boolean(key && sock_table(cx).connected(*key));
}

Result<Value> sock_bytes_available(Context& cx, Value self, Args) {
    SOCKET_RECEIVER
    const auto key = sock_key(self);
    // Looks the buffer up without asking whether the socket is connected, so no error is raised
    // here: without a key or a buffer the answer is 0.
    const SocketReadBuffer* b = key ? sock_table(cx).read_buffer(*key) : nullptr;
    return sock_uint_value(b ? b->size() : 0);
}

Result<Value> sock_get_timeout(Context&, Value self, Args) {
    SOCKET_RECEIVER
    return sock_uint_value(sock_read(self).timeout);
}

// Values under 250 milliseconds are raised to 250 without an error: 100 is stored as 250, 20000
// stays 20000. The getter then returns the raised value.
Result<Value> sock_set_timeout(Context& cx, Value self, Args args) {
    SOCKET_RECEIVER
    sock_write(cx, self).timeout = std::max<std::uint32_t>(ParametersExt(args).get_u32(0), 250);
    return Value::undefined();
}

Result<Value> sock_get_endian(Context& cx, Value self, Args) {
    SOCKET_RECEIVER
    return string_value(cx, sock_read(self).big_endian ? "bigEndian" : "littleEndian");
}

// Null is the text "null", so not one of the accepted values.
Result<Value> sock_set_endian(Context& cx, Value self, Args args) {
    SOCKET_RECEIVER
    const std::string text = utf8_or_null(ParametersExt(args).get_value(0));
    // The match is exact and case-sensitive. On any other text ArgumentError #2008 is raised and
    // the current byte order is kept. The order governs later multi-byte reads and writes; bytes
    // already in the send buffer are not reordered.
    if (text == "bigEndian") sock_write(cx, self).big_endian = true;
    else if (text == "littleEndian") sock_write(cx, self).big_endian = false;
    else return avm2::fail(named_error(avm2::ErrorClass::ArgumentError, 2008, "endian"));
    return Value::undefined();
}

Result<Value> sock_get_encoding(Context&, Value self, Args) {
    SOCKET_RECEIVER
    return Value::integer(sock_read(self).object_encoding);
}

// Selects the AMF version for readObject and writeObject: 0 is AMF0 and 3 is AMF3.
Result<Value> sock_set_encoding(Context& cx, Value self, Args args) {
    SOCKET_RECEIVER
    const std::uint32_t n = ParametersExt(args).get_u32(0);
    // The test is made on the full 32-bit number, before the narrowing below; otherwise 256 would
    // shrink to 0 and 259 to 3, and both would be accepted.
    if (n != 0 && n != 3) return avm2::fail(named_error(avm2::ErrorClass::ArgumentError, 2008, "objectEncoding"));
    sock_write(cx, self).object_encoding = static_cast<std::uint8_t>(n);
    return Value::undefined();
}

// --- reads ----------------------------------------------------------------

enum class SockFixed : std::uint8_t { Bool, I8, U8, I16, U16, I32, U32, F32, F64 };

// Wire size in bytes, used by both the fixed reads and the fixed writes so that the two directions
// agree. It is constexpr because sock_read_fixed needs it as a constant.
constexpr std::size_t sock_width(SockFixed f) {
    switch (f) {
        case SockFixed::Bool:
        case SockFixed::I8:
        case SockFixed::U8: return 1;
        case SockFixed::I16:
        case SockFixed::U16: return 2;
        case SockFixed::I32:
        case SockFixed::U32:
        case SockFixed::F32: return 4;
        case SockFixed::F64: return 8;
    }
    // Not reached for any listed enumerator; it gives the function a value on the path after the
    // switch.
    return 1;
}

// Builds an unsigned value from up to 8 bytes by shifting each into place, whatever the host's own
// byte order. The bytes 01 02 give 0x0102 (258) when big and 0x0201 (513) when little.
std::uint64_t sock_load_ordered(std::span<const std::uint8_t> b, bool big) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < b.size(); ++i) v |= std::uint64_t{b[i]} << (8 * (big ? b.size() - 1 - i : i));
    return v;
}

// One body for all fixed-width reads: the bytes are loaded as an unsigned number, then
// reinterpreted by F. A read takes all of its bytes or none.
template <SockFixed F>
Result<Value> sock_read_fixed(Context& cx, Value self, Args) {
    RECEIVE_BUFFER(rb)
    constexpr std::size_t n = sock_width(F);
    // Checked before anything is taken, so a movie can catch the end-of-file error and try again
    // once more data has arrived.
    if (rb.size() < n) return avm2::fail(sock_eof_error());
    const std::uint64_t v = sock_load_ordered(rb.bytes().first(n), sock_read(self).big_endian);
    // The value is already loaded here; the span from bytes() views the buffer, so dropping must
    // come after the load.
    rb.drop(n);
    // The narrowing casts do the sign extension: byte FF loads as 255 and reads as -1 for I8 but
    // 255 for U8. U32 goes through sock_uint_value, since FFFFFFFF does not fit an int. For Bool
    // any nonzero byte is true.
    if constexpr (F == SockFixed::Bool) return Value::boolean(v != 0);
    else if constexpr (F == SockFixed::I8) return Value::integer(static_cast<std::int8_t>(v));
    else if constexpr (F == SockFixed::U8 || F == SockFixed::U16) return Value::integer(static_cast<std::int32_t>(v));
    else if constexpr (F == SockFixed::I16) return Value::integer(static_cast<std::int16_t>(v));
    else if constexpr (F == SockFixed::I32)
        return Value::integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    else if constexpr (F == SockFixed::U32) return sock_uint_value(v);
    else if constexpr (F == SockFixed::F32) return Value::number(std::bit_cast<float>(static_cast<std::uint32_t>(v)));
    else return Value::number(std::bit_cast<double>(v));
}

// The two length bytes stay taken when the body is short.
Result<Value> sock_read_utf(Context& cx, Value self, Args) {
    RECEIVE_BUFFER(rb)
    const auto n = socket_read_unsigned_short(rb, sock_endian(self));
    // With fewer than 2 bytes buffered nothing is taken. The length follows the socket's byte
    // order, as writeUTF's prefix does.
    if (!n) return avm2::fail(sock_eof_error());
    const auto text = socket_read_utf_bytes(rb, *n);
    if (!text) return avm2::fail(sock_eof_error());
    return sock_utf8_text(cx, *text);
}

// Like readUTF but with the length given by the caller, so no prefix is read and a short buffer
// loses nothing.
Result<Value> sock_read_utf_bytes(Context& cx, Value self, Args args) {
    RECEIVE_BUFFER(rb)
    const auto text = socket_read_utf_bytes(rb, ParametersExt(args).get_u32(0));
    if (!text) return avm2::fail(sock_eof_error());
    return sock_utf8_text(cx, *text);
}

// Cut at the first zero byte, then the standard's decode (marks sniffed for
// every label); an unknown label is UTF-8.
Result<Value> sock_read_multi_byte(Context& cx, Value self, Args args) {
    RECEIVE_BUFFER(rb)
    const ParametersExt p(args);
    const std::uint32_t length = p.get_u32(0);
    const std::string label = utf8_or_null(p.get_value(1));
    // The whole length must be buffered even if a zero byte would cut the text earlier; on failure
    // nothing is taken.
    if (rb.size() < length) return avm2::fail(sock_eof_error());
    std::span<const std::uint8_t> b = rb.bytes().first(length);
    // memchr is skipped for an empty span, whose data pointer may be null. For length 5 and the
    // bytes "ab\0cd", only "ab" is decoded.
    if (const void* zero = b.empty() ? nullptr : std::memchr(b.data(), 0, b.size()))
        b = b.first(static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - b.data()));
    namespace te = avm2::text_encoding;
    // Decoded before the drop, because b still points into the receive buffer. The drop then takes
    // the full length asked for, not just the part before the zero: all 5 bytes in the example
    // above.
    const std::u16string units = te::decode(te::for_label(label).value_or(te::utf8()), b);
    rb.drop(length);
    pennon_wstr::WString out = pennon_wstr::WString::with_capacity(units.size(), true);
    for (const char16_t u : units) out.push(u);
    return string_value(cx, out.as_wstr());
}

// Into the target at `offset` as ByteArray's readBytes writes; length 0
// takes every received byte.
Result<Value> sock_read_bytes(Context& cx, Value self, Args args) {
    RECEIVE_BUFFER(rb)
    const ParametersExt p(args);
    const auto into = p.try_get_object(0);
    // A null target is TypeError #2007, while an object that is not a ByteArray returns undefined;
    // neither takes any bytes.
    if (!into) return avm2::fail(named_error(avm2::ErrorClass::TypeError, 2007, "bytes"));
    if (into->kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const std::uint32_t offset = p.get_u32(1);
    const std::uint32_t length = p.get_u32(2);
    // Length 0 on an empty buffer gives a count of 0, which passes the size check and copies
    // nothing.
    const std::size_t count = length == 0 ? rb.size() : length;
    if (rb.size() < count) return avm2::fail(sock_eof_error());
    // The sum is made in 64 bits so that a large offset cannot wrap: 0xFFFFFFFF + 1 would be 0 in
    // 32 bits and pass. Unlike the end-of-file case, this failure does consume the requested
    // bytes.
    if (std::uint64_t{offset} + count > avm2::ByteArrayStorage::kMaxLength) {
        rb.drop(count);
        return avm2::fail(sock_range_error());
    }
    auto dst = avm2::byte_array_data_mut(cx.mc(), *into).storage.borrow_mut();
    // write_bytes works at the array's position, so that is moved to the offset for the copy and
    // put back afterwards; the movie sees its own position unchanged unless it lay past the end.
    const std::uint64_t keep = dst->position();
    dst->set_position(offset);
    auto r = dst->write_bytes(rb.bytes().first(count));
    // Restored before the result is checked, so a failed write leaves the position restored too.
    // The clamp keeps it within the array's length.
    dst->set_position(std::min<std::uint64_t>(keep, dst->length()));
    PENNON_TRY_VOID(r);
    // Reached only when the write succeeded; a failed write leaves the received bytes in place.
    rb.drop(count);
    return Value::undefined();
}

// The whole receive buffer is the decoder's input; only what the value took
// goes. Decoding may run constructors that read this socket, so the buffer is
// copied first and looked up again after.
Result<Value> sock_read_object(Context& cx, Value self, Args) {
    SOCKET_RECEIVER
    auto key = PENNON_TRY(sock_connected_key(cx, self));
    const auto view = sock_table(cx).read_buffer(key)->bytes();
    // A real copy, not the view: script run by the decoder may change or free the buffer that the
    // view points into.
    const std::vector<std::uint8_t> input(view.begin(), view.end());
    const auto encoding =
        sock_read(self).object_encoding == 0 ? avm2::ObjectEncoding::Amf0 : avm2::ObjectEncoding::Amf3;
    // If decoding fails, for instance because the object has not fully arrived, the error returns
    // here and the receive buffer has lost nothing to this call.
    auto r = PENNON_TRY(avm2::amf_read_value(*cx.machine, input, encoding, "Socket.readObject"));
    // The lookup gives null if script removed the entry meanwhile; the decoded value is still
    // returned.
    if (SocketReadBuffer* now = sock_table(cx).read_buffer(key)) now->drop(r.taken);
    return r.value;
}

// --- writes ---------------------------------------------------------------

void sock_store_ordered(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t n, bool big) {
    // The inverse of sock_load_ordered: appends the low n bytes of v and ignores the higher ones.
    // 0x0102 with n = 2 is stored as 01 02 when big and 02 01 when little.
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? n - 1 - i : i))));
}

// Each kind is first turned into an unsigned bit pattern, then stored at its width. Integers
// narrower than 32 bits are cut, not range-checked: writeShort(70000), which is 0x11170, stores
// 0x1170, and writeByte(-1) stores FF.
template <SockFixed F>
Result<Value> sock_write_fixed(Context& cx, Value self, Args args) {
    SEND_BUFFER(sb)
    const ParametersExt p(args);
    std::uint64_t v;
    if constexpr (F == SockFixed::Bool) v = p.get_bool(0) ? 1 : 0;
    else if constexpr (F == SockFixed::F32) v = std::bit_cast<std::uint32_t>(static_cast<float>(p.get_f64(0)));
    else if constexpr (F == SockFixed::F64) v = std::bit_cast<std::uint64_t>(p.get_f64(0));
    else if constexpr (F == SockFixed::U32) v = p.get_u32(0);
    else v = static_cast<std::uint32_t>(p.get_i32(0));
    sock_store_ordered(sb, v, sock_width(F), sock_read(self).big_endian);
    return Value::undefined();
}

Result<Value> sock_write_utf(Context& cx, Value self, Args args) {
    SEND_BUFFER(sb)
    const std::string text = utf8_or_null(ParametersExt(args).get_value(0));
    // The limit is on UTF-8 bytes, not characters, as the prefix has 16 bits: 22000 characters of
    // three bytes each make 66000 and fail. The check precedes the prefix, so a failed call
    // appends nothing.
    if (text.size() > 0xFFFF) return avm2::fail(sock_range_error());
    sock_store_ordered(sb, text.size(), 2, sock_read(self).big_endian);
    sb.insert(sb.end(), text.begin(), text.end());
    return Value::undefined();
}

// The text's UTF-8 bytes alone, with no length prefix and so no 65535 limit; the reader has to
// know the length by other means.
Result<Value> sock_write_utf_bytes(Context& cx, Value self, Args args) {
    SEND_BUFFER(sb)
    const std::string text = utf8_or_null(ParametersExt(args).get_value(0));
    sb.insert(sb.end(), text.begin(), text.end());
    return Value::undefined();
}

// The standard's encoder for every label: its output encoding for the UTF-16
// forms and "replacement" is UTF-8.
Result<Value> sock_write_multi_byte(Context& cx, Value self, Args args) {
    SEND_BUFFER(sb)
    const ParametersExt p(args);
    namespace te = avm2::text_encoding;
    // The second argument is the label and the first the text. An unknown label falls back to
    // UTF-8 instead of failing.
    te::Encoding e = te::for_label(utf8_or_null(p.get_value(1))).value_or(te::utf8());
    if (e == te::utf16le() || e == te::utf16be() || te::name(e) == "replacement") e = te::utf8();
    const std::vector<std::uint8_t> bytes = te::encode(e, sock_units_of(p.get_value(0)));
    sb.insert(sb.end(), bytes.begin(), bytes.end());
    return Value::undefined();
}

// Length 0 writes from `offset` to the source's end; its position is not used.
Result<Value> sock_write_bytes(Context& cx, Value self, Args args) {
    SEND_BUFFER(sb)
    const ParametersExt p(args);
    const auto from = p.try_get_object(0);
    if (!from) return avm2::fail(named_error(avm2::ErrorClass::TypeError, 2007, "bytes"));
    // As in readBytes, null is an error but another kind of object is ignored, with nothing
    // appended.
    if (from->kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const std::uint32_t offset = p.get_u32(1);
    const std::uint32_t length = p.get_u32(2);
    const auto src = avm2::byte_array_data(*from).storage.borrow();
    const std::uint64_t len = src->length();
    // With a source of 10 bytes, offset 4 and length 0 give 6 bytes, and offset 10 gives 0.
    const std::uint64_t n = length == 0 ? (offset < len ? len - offset : 0) : length;
    // The offset is tested first because len - offset is unsigned and would wrap past the end.
    // With 10 bytes, offset 11 fails even for length 0, and offset 4 with length 7 fails as only 6
    // remain. Nothing is appended on failure.
    if (offset > len || len - offset < n) return avm2::fail(sock_eof_error());
    const auto b = src->bytes().subspan(offset, static_cast<std::size_t>(n));
    sb.insert(sb.end(), b.begin(), b.end());
    return Value::undefined();
}

// The encoder may run getters that touch this socket: the buffer is looked
// up again after.
Result<Value> sock_write_object(Context& cx, Value self, Args args) {
    SOCKET_RECEIVER
    auto key = PENNON_TRY(sock_connected_key(cx, self));
    const auto encoding =
        sock_read(self).object_encoding == 0 ? avm2::ObjectEncoding::Amf0 : avm2::ObjectEncoding::Amf3;
    // The value is encoded into its own vector first, so an encoder error leaves no partial object
    // in the send buffer.
    auto bytes = PENNON_TRY(
        avm2::amf_write_value_bytes(*cx.machine, ParametersExt(args).get_value(0), encoding, "Socket.writeObject"));
    // If a getter closed the socket, the lookup can give null; the encoded bytes are then
    // discarded and the call still returns undefined.
    if (std::vector<std::uint8_t>* sb = sock_table(cx).write_buffer(key))
        sb->insert(sb->end(), bytes.begin(), bytes.end());
    return Value::undefined();
}

#undef SEND_BUFFER
#undef RECEIVE_BUFFER
#undef SOCKET_RECEIVER

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// Each definition ties a declared native to its function above; the using directive also reaches
// the functions in the unnamed namespace, which are visible in this translation unit alone.
const InstanceAllocator flash_net_Socket::allocator = &socket_allocator;
const NativeMethod flash_net_Socket::connect = &sock_connect;
const NativeMethod flash_net_Socket::close = &sock_close;
const NativeMethod flash_net_Socket::flush = &sock_flush;
const NativeMethod flash_net_Socket::get_connected = &sock_get_connected;
const NativeMethod flash_net_Socket::get_bytesAvailable = &sock_bytes_available;
const NativeMethod flash_net_Socket::get_timeout = &sock_get_timeout;
const NativeMethod flash_net_Socket::set_timeout = &sock_set_timeout;
const NativeMethod flash_net_Socket::get_endian = &sock_get_endian;
const NativeMethod flash_net_Socket::set_endian = &sock_set_endian;
const NativeMethod flash_net_Socket::get_objectEncoding = &sock_get_encoding;
const NativeMethod flash_net_Socket::set_objectEncoding = &sock_set_encoding;
// The template argument fixes both the width and the conversion, so the wrong enumerator here
// would compile yet leave the stream out of step.
const NativeMethod flash_net_Socket::readBoolean = &sock_read_fixed<SockFixed::Bool>;
const NativeMethod flash_net_Socket::readByte = &sock_read_fixed<SockFixed::I8>;
const NativeMethod flash_net_Socket::readUnsignedByte = &sock_read_fixed<SockFixed::U8>;
const NativeMethod flash_net_Socket::readShort = &sock_read_fixed<SockFixed::I16>;
const NativeMethod flash_net_Socket::readUnsignedShort = &sock_read_fixed<SockFixed::U16>;
const NativeMethod flash_net_Socket::readInt = &sock_read_fixed<SockFixed::I32>;
const NativeMethod flash_net_Socket::readUnsignedInt = &sock_read_fixed<SockFixed::U32>;
const NativeMethod flash_net_Socket::readFloat = &sock_read_fixed<SockFixed::F32>;
const NativeMethod flash_net_Socket::readDouble = &sock_read_fixed<SockFixed::F64>;
const NativeMethod flash_net_Socket::readUTF = &sock_read_utf;
const NativeMethod flash_net_Socket::readUTFBytes = &sock_read_utf_bytes;
const NativeMethod flash_net_Socket::readMultiByte = &sock_read_multi_byte;
const NativeMethod flash_net_Socket::readBytes = &sock_read_bytes;
const NativeMethod flash_net_Socket::readObject = &sock_read_object;
const NativeMethod flash_net_Socket::writeBoolean = &sock_write_fixed<SockFixed::Bool>;
// Byte and short have no unsigned write: the low bytes stored are the same for either sign, so I8
// and I16 serve both.
const NativeMethod flash_net_Socket::writeByte = &sock_write_fixed<SockFixed::I8>;
const NativeMethod flash_net_Socket::writeShort = &sock_write_fixed<SockFixed::I16>;
const NativeMethod flash_net_Socket::writeInt = &sock_write_fixed<SockFixed::I32>;
const NativeMethod flash_net_Socket::writeUnsignedInt = &sock_write_fixed<SockFixed::U32>;
const NativeMethod flash_net_Socket::writeFloat = &sock_write_fixed<SockFixed::F32>;
const NativeMethod flash_net_Socket::writeDouble = &sock_write_fixed<SockFixed::F64>;
const NativeMethod flash_net_Socket::writeUTF = &sock_write_utf;
const NativeMethod flash_net_Socket::writeUTFBytes = &sock_write_utf_bytes;
const NativeMethod flash_net_Socket::writeMultiByte = &sock_write_multi_byte;
const NativeMethod flash_net_Socket::writeBytes = &sock_write_bytes;
const NativeMethod flash_net_Socket::writeObject = &sock_write_object;
}  // namespace pennon_core::avm2::natives
