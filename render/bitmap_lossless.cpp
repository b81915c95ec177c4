#include "render/bitmap_lossless.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "base/panic.hpp"
#include "base/try.hpp"
#include "memory/admission.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/reserve_alloc.hpp"
#include "render/bitmap_decode.hpp"

namespace pennon_render::utils {

namespace {

using Kind = swf::types::BitmapFormat::Kind;

// Admission for the output pixels: recorded only while everything is admitted,
// else weighed from 1 MiB on.
bool admit_pixels(std::size_t bytes) {
    if (pennon_memory::admission::admit_all()) {
        pennon_memory::alloc_admission::note_held(bytes);
        return true;
    }
    return bytes < (std::size_t{1} << 20) ||
           pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a bitmap's pixels");
}

// Zero bytes from the process allocator; a squeeze that cost the reserve its
// block is reported even when the allocation then succeeded.
std::optional<std::vector<std::uint8_t>> zeroed_pixels(std::size_t bytes) {
    std::uint32_t releases = pennon_memory::alloc_reserve::PROCESS.releases.load(std::memory_order_relaxed);
    std::optional<std::vector<std::uint8_t>> out;
    try {
        out.emplace(bytes);
    } catch (const std::bad_alloc&) {}
    if (!out || pennon_memory::alloc_reserve::PROCESS.releases.load(std::memory_order_relaxed) != releases)
        pennon_memory::alloc_admission::note_alloc_failed();
    return out;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Version 2 pixels A, R, G, B to R, G, B, A, one at a time. The colours are
// premultiplied, so none may exceed its alpha: a larger one is taken down to
// the alpha before any premultiplied arithmetic sees it.
void argb_to_rgba_plain(std::uint8_t* p, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 4) {
        std::uint8_t a = p[i];
        p[i] = std::min(p[i + 1], a);
        p[i + 1] = std::min(p[i + 2], a);
        p[i + 2] = std::min(p[i + 3], a);
        p[i + 3] = a;
    }
}

// The same four pixels at a time, in the portable vector types of the
// baseline instruction set; the plain loop takes the rest.
void argb_to_rgba(std::uint8_t* p, std::size_t bytes) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
        using Words4 = std::uint32_t __attribute__((vector_size(16)));
        for (; i + 16 <= bytes; i += 16) {
            Words4 x;
            std::memcpy(&x, p + i, 16);
            Words4 a = x & 0xFFu;  // each pixel's alpha in all four of its bytes
            a |= a << 8;
            a |= a << 16;
            const Bytes16 xb = reinterpret_cast<Bytes16>(x), ab = reinterpret_cast<Bytes16>(a);
            Words4 m = reinterpret_cast<Words4>(xb < ab ? xb : ab);
            m = (m >> 8) | (m << 24);
            std::memcpy(p + i, &m, 16);
        }
    }
    argb_to_rgba_plain(p + i, bytes - i);
}

// Rgb32 in place over the first `n` bytes: ARGB (version 2) or pad-RGB
// (version 1) to RGBA. A trailing partial pixel is cleared: it was never whole.
void convert_rgb32(std::span<std::uint8_t> px, std::size_t n, std::uint8_t version) {
    std::size_t whole = n / 4 * 4;
    std::uint8_t* p = px.data();
    if (version >= 2) {
        argb_to_rgba(p, whole);
    } else if constexpr (std::endian::native == std::endian::little) {
        // Bytes x,r,g,b read as one word; r,g,b,x is that word turned right by 8.
        for (std::size_t i = 0; i < whole; i += 4) store32(p + i, std::rotr(load32(p + i), 8) | 0xFF000000u);
    } else {
        for (std::size_t i = 0; i < whole; i += 4) {
            p[i] = p[i + 1];
            p[i + 1] = p[i + 2];
            p[i + 2] = p[i + 3];
            p[i + 3] = 0xFF;
        }
    }
    std::memset(p + whole, 0, n - whole);
}

// 5 bits to 8, nearest.
constexpr std::uint8_t widen5(unsigned c) { return static_cast<std::uint8_t>((c * 255 + 15) / 31); }

// The inflated data of exactly `size` bytes: data the stream does not reach
// reads as zeros, so rows can be read in full.
std::expected<std::vector<std::uint8_t>, Error> inflate_exact(const swf::types::DefineBitsLossless& tag,
                                                              std::size_t size) {
    auto data = PENNON_TRY(inflate(tag.data, size));
    data.resize(size, 0);  // within the capacity inflate allocated: no copy
    return data;
}

std::expected<void, Error> decode_rgb15(const swf::types::DefineBitsLossless& tag, std::span<std::uint8_t> out) {
    std::size_t w = tag.width, h = tag.height;
    std::size_t stride = ((w + 1) & ~std::size_t{1}) * 2;  // rows of an even pixel count
    auto data = PENNON_TRY(inflate_exact(tag, h * stride));
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* s = data.data() + y * stride;
        std::uint8_t* d = out.data() + y * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            unsigned word = (unsigned{s[x * 2]} << 8) | s[x * 2 + 1];
            d[x * 4] = widen5((word >> 10) & 31);
            d[x * 4 + 1] = widen5((word >> 5) & 31);
            d[x * 4 + 2] = widen5(word & 31);
            d[x * 4 + 3] = 255;
        }
    }
    return {};
}

std::expected<void, Error> decode_colormap8(const swf::types::DefineBitsLossless& tag, std::span<std::uint8_t> out) {
    std::size_t w = tag.width, h = tag.height;
    std::size_t entry = tag.version >= 2 ? 4 : 3;
    std::size_t entries = std::size_t{tag.format.num_colors} + 1;
    std::size_t palette = entries * entry;
    std::size_t stride = (w + 3) & ~std::size_t{3};  // rows padded to 32 bits
    auto data = PENNON_TRY(inflate_exact(tag, palette + h * stride));
    const std::uint8_t* in = data.data();

    // Indices past the palette give the default.
    std::uint32_t table[256];
    const std::uint8_t dflt[4] = {0, 0, 0, static_cast<std::uint8_t>(tag.version >= 2 ? 0 : 255)};
    std::uint32_t dflt_word;
    std::memcpy(&dflt_word, dflt, 4);
    for (auto& t : table) t = dflt_word;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* e = in + i * entry;
        // Version 2 entries are premultiplied: no colour above its alpha.
        std::uint8_t a = entry == 4 ? e[3] : std::uint8_t{255};
        std::uint8_t c[4] = {std::min(e[0], a), std::min(e[1], a), std::min(e[2], a), a};
        std::memcpy(&table[i], c, 4);
    }
    const std::uint8_t* rows = in + palette;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* s = rows + y * stride;
        std::uint8_t* d = out.data() + y * w * 4;
        for (std::size_t x = 0; x < w; ++x) store32(d + x * 4, table[s[x]]);
    }
    return {};
}

}  // namespace

std::expected<void, Error> decode_define_bits_lossless_into(const swf::types::DefineBitsLossless& tag,
                                                            std::span<std::uint8_t> out) {
    std::size_t n = std::size_t{tag.width} * tag.height;
    if (out.size() != n * 4) pennon::panic("lossless bitmap output of the wrong size");
    if (n == 0) return {};
    switch (tag.format.kind) {
        case Kind::Rgb32: {
            // Straight into the output, converted in place.
            auto got = PENNON_TRY(inflate_into_prefix(tag.data, out));
            convert_rgb32(out, got, tag.version);
            return {};
        }
        case Kind::Rgb15: return decode_rgb15(tag, out);
        case Kind::ColorMap8: return decode_colormap8(tag, out);
    }
    return std::unexpected(Error::of(ErrorKind::UnknownType));
}

std::expected<Bitmap, Error> decode_define_bits_lossless(const swf::types::DefineBitsLossless& tag) {
    std::uint64_t n = std::uint64_t{tag.width} * tag.height;
    if (n >= kLosslessMaxPixels) return std::unexpected(Error::of(ErrorKind::TooLarge));
    if (n == 0) return Bitmap{{}, tag.width, tag.height, BitmapFormat::Rgba};
    std::size_t bytes = static_cast<std::size_t>(n) * 4;
    if (!admit_pixels(bytes)) return std::unexpected(Error::of(ErrorKind::NoMemory));
    auto buf = zeroed_pixels(bytes);
    if (!buf) return std::unexpected(Error::of(ErrorKind::NoMemory));
    PENNON_TRY_VOID(decode_define_bits_lossless_into(tag, *buf));
    return Bitmap{std::move(*buf), tag.width, tag.height, BitmapFormat::Rgba};
}

}  // namespace pennon_render::utils
