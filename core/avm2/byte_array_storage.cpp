#include "core/avm2/byte_array_storage.hpp"

#include <lzma.h>
#include <zlib.h>

#include <bit>
#include <cstring>

#include "base/log.hpp"

namespace pennon_core::avm2 {

namespace {

namespace admission = pennon_memory::admission;

Error out_of_bounds() { return byte_array_error_to_avm(ByteArrayError::IndexOutOfBounds); }
Error out_of_memory() { return Error::make(ErrorClass::Error, 1000, {}); }
Error decompress_failed() { return Error::make(ErrorClass::IOError, 2058, {}); }

template <class T>
T swap_bytes(T v) noexcept {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&v, b, sizeof(T));
    return v;
}

bool is_native(Endian e) noexcept { return (e == Endian::Little) == (std::endian::native == std::endian::little); }

std::string zlib_text(int code, const z_stream& s) {
    if (s.msg) return s.msg;
    return zError(code);
}

// Zlib (window 15) or raw deflate (window -15), level 9.
std::optional<std::vector<uint8_t>> deflate_all(std::span<const uint8_t> in, bool raw, std::string& why) {
    z_stream s{};
    int r = deflateInit2(&s, 9, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY);
    if (r != Z_OK) {
        why = zlib_text(r, s);
        return std::nullopt;
    }
    std::vector<uint8_t> out(deflateBound(&s, in.size()));
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    r = deflate(&s, Z_FINISH);
    const size_t written = out.size() - s.avail_out;
    if (r != Z_STREAM_END) why = zlib_text(r, s);
    deflateEnd(&s);
    if (r != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

// A stream that stops early is no failure: what was decoded stands.
std::optional<std::vector<uint8_t>> inflate_all(std::span<const uint8_t> in, bool raw, std::string& why) {
    z_stream s{};
    int r = inflateInit2(&s, raw ? -15 : 15);
    if (r != Z_OK) {
        why = zlib_text(r, s);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    for (;;) {
        s.next_out = chunk;
        s.avail_out = sizeof chunk;
        r = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - s.avail_out));
        if (r == Z_STREAM_END) break;
        if (r == Z_BUF_ERROR || (r == Z_OK && s.avail_in == 0 && s.avail_out != 0)) break;
        if (r != Z_OK) {
            why = zlib_text(r, s);
            inflateEnd(&s);
            return std::nullopt;
        }
    }
    inflateEnd(&s);
    return out;
}

// Runs an encoder or decoder over all of `in` into `out`, then ends it.
lzma_ret run_lzma(lzma_stream& s, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    uint8_t chunk[16384];
    s.next_in = in.data();
    s.avail_in = in.size();
    lzma_ret r = LZMA_OK;
    while (r == LZMA_OK) {
        s.next_out = chunk;
        s.avail_out = sizeof chunk;
        r = lzma_code(&s, LZMA_FINISH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - s.avail_out));
    }
    lzma_end(&s);
    return r;
}

std::vector<uint8_t> lzma_compress(std::span<const uint8_t> in) {
    lzma_options_lzma opt{};
    lzma_lzma_preset(&opt, 6);
    opt.dict_size = 8u << 20;
    opt.lc = 3;
    opt.lp = 0;
    opt.pb = 2;
    lzma_stream s = LZMA_STREAM_INIT;
    std::vector<uint8_t> out;
    if (lzma_alone_encoder(&s, &opt) != LZMA_OK) return out;
    run_lzma(s, in, out);
    return out;
}

std::optional<std::vector<uint8_t>> lzma_decompress(std::span<const uint8_t> in, std::string& why) {
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK) {
        why = "decoder set-up failed";
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    const lzma_ret r = run_lzma(s, in, out);
    if (r != LZMA_STREAM_END) {
        why = r == LZMA_BUF_ERROR ? "data ends too early" : r == LZMA_FORMAT_ERROR ? "bad header" : "corrupt data";
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::string_view byte_array_error_name(ByteArrayError e) noexcept {
    return e == ByteArrayError::EndOfFile ? "EndOfFile" : "IndexOutOfBounds";
}

Error byte_array_error_to_avm(ByteArrayError e) {
    if (e == ByteArrayError::EndOfFile) return Error::make(ErrorClass::EOFError, 2030, {});
    return Error::make(ErrorClass::RangeError, 2006, {});
}

std::optional<CompressionAlgorithm> compression_algorithm(std::u16string_view name) noexcept {
    if (name == u"zlib") return CompressionAlgorithm::Zlib;
    if (name == u"deflate") return CompressionAlgorithm::Deflate;
    if (name == u"lzma") return CompressionAlgorithm::Lzma;
    return std::nullopt;
}

std::optional<ByteArrayStorage> ByteArrayStorage::from_bytes(std::span<const uint8_t> bytes, ObjectEncoding encoding) {
    ByteArrayStorage s(encoding);
    if (!s.write_bytes(bytes)) return std::nullopt;
    s.position_ = 0;
    return s;
}

Result<void> ByteArrayStorage::reserve(uint64_t n) {
    if (n > kMaxLength) return fail(out_of_bounds());
    if (n <= buf_.capacity()) return {};
    // Doubling, but never past the cap.
    const uint64_t want = std::min<uint64_t>(std::max<uint64_t>(n, buf_.capacity() * 2), kMaxLength);
    auto fresh = admission::try_with_capacity_bytes(static_cast<size_t>(want));
    if (!fresh && want > n) fresh = admission::try_with_capacity_bytes(static_cast<size_t>(n));
    if (!fresh) return fail(out_of_memory());
    fresh->resize(buf_.size());
    if (buf_.size() != 0) std::memcpy(fresh->data(), buf_.data(), buf_.size());
    buf_ = std::move(*fresh);
    return {};
}

Result<void> ByteArrayStorage::grow_to(uint64_t n) {
    if (n <= buf_.size()) return {};
    if (auto r = reserve(n); !r) return r;
    buf_.resize(static_cast<size_t>(n), 0);
    return {};
}

Result<void> ByteArrayStorage::set(uint64_t i, uint8_t b) {
    if (i >= kMaxLength) return fail(out_of_bounds());
    if (auto r = grow_to(i + 1); !r) return r;
    buf_[static_cast<size_t>(i)] = b;
    return {};
}

Result<void> ByteArrayStorage::set_length(uint64_t length) {
    if (length > buf_.size()) {
        if (auto r = grow_to(length); !r) return r;
    } else {
        buf_.resize(static_cast<size_t>(length));
    }
    position_ = std::min<uint64_t>(position_, length);
    return {};
}

void ByteArrayStorage::clear() noexcept {
    buf_ = {};
    position_ = 0;
}

std::expected<std::span<const uint8_t>, ByteArrayError> ByteArrayStorage::read_bytes(uint64_t n) noexcept {
    if (position_ > buf_.size() || buf_.size() - position_ < n) return std::unexpected(ByteArrayError::EndOfFile);
    const std::span<const uint8_t> out = buf_.span().subspan(static_cast<size_t>(position_), static_cast<size_t>(n));
    position_ += n;
    return out;
}

Result<void> ByteArrayStorage::write_bytes(std::span<const uint8_t> b) {
    if (position_ > kMaxLength || kMaxLength - position_ < b.size()) return fail(out_of_bounds());
    const uint64_t end = position_ + b.size();
    if (auto r = grow_to(end); !r) return r;
    if (!b.empty()) std::memmove(buf_.data() + position_, b.data(), b.size());
    position_ = end;
    return {};
}

Result<void> ByteArrayStorage::copy_within(uint64_t from, uint64_t to, uint64_t n) {
    if (from > buf_.size() || buf_.size() - from < n) return fail(byte_array_error_to_avm(ByteArrayError::EndOfFile));
    if (to > kMaxLength || kMaxLength - to < n) return fail(out_of_bounds());
    if (auto r = grow_to(to + n); !r) return r;
    if (n != 0) std::memmove(buf_.data() + to, buf_.data() + from, static_cast<size_t>(n));
    return {};
}

template <class T>
std::expected<T, ByteArrayError> ByteArrayStorage::read_fixed() noexcept {
    auto b = read_bytes(sizeof(T));
    if (!b) return std::unexpected(b.error());
    T v;
    std::memcpy(&v, b->data(), sizeof(T));
    return is_native(endian_) ? v : swap_bytes(v);
}

template <class T>
Result<void> ByteArrayStorage::write_fixed(T v) {
    if (!is_native(endian_)) v = swap_bytes(v);
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    return write_bytes(b);
}

std::expected<uint8_t, ByteArrayError> ByteArrayStorage::read_u8() noexcept { return read_fixed<uint8_t>(); }
std::expected<uint16_t, ByteArrayError> ByteArrayStorage::read_u16() noexcept { return read_fixed<uint16_t>(); }
std::expected<uint32_t, ByteArrayError> ByteArrayStorage::read_u32() noexcept { return read_fixed<uint32_t>(); }
std::expected<float, ByteArrayError> ByteArrayStorage::read_f32() noexcept { return read_fixed<float>(); }
std::expected<double, ByteArrayError> ByteArrayStorage::read_f64() noexcept { return read_fixed<double>(); }
Result<void> ByteArrayStorage::write_u8(uint8_t v) { return write_fixed(v); }
Result<void> ByteArrayStorage::write_u16(uint16_t v) { return write_fixed(v); }
Result<void> ByteArrayStorage::write_u32(uint32_t v) { return write_fixed(v); }
Result<void> ByteArrayStorage::write_f32(float v) { return write_fixed(v); }
Result<void> ByteArrayStorage::write_f64(double v) { return write_fixed(v); }

Result<void> ByteArrayStorage::replace_contents(const std::vector<uint8_t>& bytes) {
    buf_.resize(0);
    position_ = 0;
    if (bytes.size() > kMaxLength) return fail(out_of_bounds());
    if (auto r = reserve(bytes.size()); !r) return r;
    buf_.resize(bytes.size());
    if (!bytes.empty()) std::memcpy(buf_.data(), bytes.data(), bytes.size());
    return {};
}

Result<void> ByteArrayStorage::compress(CompressionAlgorithm a) {
    std::vector<uint8_t> out;
    if (a == CompressionAlgorithm::Lzma) {
        out = lzma_compress(bytes());
    } else {
        std::string why;
        auto r = deflate_all(bytes(), a == CompressionAlgorithm::Deflate, why);
        if (r) out = std::move(*r);
        else PENNON_WARN("pennon_core::avm2::bytearray", "ByteArray.compress: {}", why);
    }
    if (auto r = replace_contents(out); !r) return r;
    position_ = buf_.size();
    return {};
}

Result<void> ByteArrayStorage::decompress(CompressionAlgorithm a) {
    std::string why;
    auto out = a == CompressionAlgorithm::Lzma ? lzma_decompress(bytes(), why)
                                               : inflate_all(bytes(), a == CompressionAlgorithm::Deflate, why);
    if (!out) {
        PENNON_WARN("pennon_core::avm2::bytearray", "ByteArray.decompress: {}", why);
        return fail(decompress_failed());
    }
    return replace_contents(*out);
}

}  // namespace pennon_core::avm2
