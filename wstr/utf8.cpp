// UTF-8 to and from Flash strings: strict and lenient decoding, lossy encoding,
// byte-offset mapping and the AVM1 decoder.
#include "wstr/utf8.hpp"

#include <cstring>

#include "wstr/common.hpp"
#include "wstr/utf8_check.hpp"

namespace pennon_wstr {

namespace {

// Eight bytes at a time while all of them are ASCII.
size_t ascii_run(const uint8_t* p, size_t n) noexcept {
    // The word loop stops at the first block holding a high bit, and the byte loop then finds the
    // exact place inside that block or covers a tail shorter than eight bytes.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // Copying into w lets the scan read at addresses that are not aligned for uint64_t.
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

// Decodes one code point of valid UTF-8 at p. A sequence cut off by the end
// (text that breaks the caller's promise) yields its lead byte, so nothing is
// read past the end.
inline char32_t next_valid(const uint8_t*& p, const uint8_t* end) noexcept {
    const uint8_t b = *p++;
    if (b < 0x80) return b;
    // A stray continuation byte would also land in the two-byte case, so callers must pass checked
    // text.
    const size_t extra = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (static_cast<size_t>(end - p) < extra) return b;
    // Shifting the mask strips the length marker: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. E2 82 AC gives 0x02, then 0x82, then 0x20AC.
    char32_t c = b & (0x3F >> extra);
    for (size_t k = 0; k < extra; ++k) c = (c << 6) | (p[k] & 0x3F);
    p += extra;
    return c;
}

// One step of the lenient decoder: the value produced at p and the bytes used.
inline uint32_t next_lenient(const uint8_t* p, const uint8_t* end, size_t& used) noexcept {
    const uint8_t b = *p;
    size_t n;
    uint32_t mask, min;
    if ((b & 0xE0) == 0xC0) {
        n = 2, mask = 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, mask = 0x0F, min = 0x800;
    } else if (b >= 0xF0) {
        // Takes F8 to FF as well; the mask keeps only their low three bits.
        n = 4, mask = 0x07, min = 0x10000;
    } else {
        // ASCII and lone continuation bytes (80 to BF) stand for themselves.
        used = 1;
        return b;
    }
    // From here each failure returns the lead byte as a value of its own and uses up just that
    // byte, so decoding resumes at the very next one.
    used = 1;
    if (static_cast<size_t>(end - p) < n) return b;
    uint32_t v = b & mask;
    for (size_t i = 1; i < n; ++i) {
        const uint8_t c = p[i];
        if (c < 0x80 || c > 0xBF) return b;
        v = (v << 6) | (c & 0x3F);
    }
    // Rejects overlong forms: C0 80 computes 0, which is below 0x80, so it comes out as the two
    // values 0xC0 and 0x80. Surrogate values are let through: ED A0 80 gives 0xD800.
    if (v < min) return b;
    used = n;
    return v;
}

// The low half can use v directly because 0x10000 has its ten low bits clear. 0x1F600 becomes D83D
// DE00.
void push_wide_value(uint16_t*& dst, uint32_t v) noexcept {
    if (v < 0x10000) {
        *dst++ = static_cast<uint16_t>(v);
    } else {
        *dst++ = static_cast<uint16_t>(0xD800 | (((v - 0x10000) >> 10) & 0x3FF));
        *dst++ = static_cast<uint16_t>(0xDC00 | (v & 0x3FF));
    }
}

// UTF-8 length of the character starting at unit i of a wide rest, with the
// number of units it takes; 0 bytes for an unpaired surrogate.
inline size_t wide_char_utf8_len(const uint16_t* u, size_t n, size_t i, size_t& units) noexcept {
    const uint16_t c = u[i];
    units = 1;
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0xD800 || c > 0xDFFF) return 3;
    // A high surrogate counts only with a low one right after it; a low one met first, or a high
    // one at the end, falls through to 0.
    if (c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
        units = 2;
        return 4;
    }
    return 0;
}

}  // namespace

size_t ascii_prefix_len(std::string_view bytes) noexcept {
    return ascii_run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

size_t ascii_prefix_len(WStr s) noexcept {
    // The constructor of WStrToUtf8 views this prefix as chars, which works only for one-byte
    // units, so a wide string goes wholly into the rest even if its units are all ASCII.
    if (s.is_wide()) return 0;
    return ascii_run(s.bytes_ptr(), s.len());
}

bool is_valid_utf8(std::string_view text) noexcept { return utf8_valid_up_to(text) == text.size(); }

// ---- strict conversion from UTF-8 ----

void WString::push_utf8(std::string_view text) {
    // Leaves the string untouched, and keeps a possibly null data pointer away from memcpy.
    if (text.empty()) return;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* end = p + text.size();
    const size_t ascii = ascii_run(p, text.size());
    // Count the code points of the rest and whether they all fit a byte.
    size_t units = 0;
    bool fits_byte = true;
    for (const uint8_t* q = p + ascii; q < end;) {
        const char32_t c = next_valid(q, end);
        // Must agree with push_wide_value, which writes two units from 0x10000 up, or the reserved
        // room would not match what is written.
        units += c >= 0x10000 ? 2 : 1;
        if (c > 0xFF) fits_byte = false;
    }
    // One value above 0xFF makes the whole string wide. This has to come before the is_wide test
    // that picks the write loop.
    if (!fits_byte) widen();
    reserve(ascii + units);
    const uint32_t n = len();
    if (!is_wide()) {
        // Taken after widen and reserve, since either may replace the buffer.
        uint8_t* dst = bytes_mut() + n;
        std::memcpy(dst, p, ascii);
        dst += ascii;
        // The cast loses nothing: a string still narrow here had no value above 0xFF in the first
        // pass.
        for (const uint8_t* q = p + ascii; q < end;) *dst++ = static_cast<uint8_t>(next_valid(q, end));
        set_len(static_cast<uint32_t>(dst - bytes_mut()));
    } else {
        uint16_t* dst = wide_mut() + n;
        for (size_t i = 0; i < ascii; ++i) *dst++ = p[i];
        for (const uint8_t* q = p + ascii; q < end;) push_wide_value(dst, next_valid(q, end));
        set_len(static_cast<uint32_t>(dst - wide_mut()));
    }
}

WString WString::from_utf8(std::string_view text) {
    WString s;
    s.push_utf8(text);
    return s;
}

// ---- lenient conversion from bytes ----

void WString::push_utf8_bytes(Bytes bytes) {
    if (bytes.empty()) return;
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    const size_t ascii = ascii_run(p, bytes.size());
    size_t units = 0;
    bool fits_byte = true;
    // Same two-pass scheme as push_utf8, with next_lenient in both passes so that count and output
    // agree. The bytes 61 FF stay narrow as two units, 0x61 and 0xFF.
    for (const uint8_t* q = p + ascii; q < end;) {
        size_t used;
        const uint32_t v = next_lenient(q, end, used);
        q += used;
        units += v >= 0x10000 ? 2 : 1;
        if (v > 0xFF) fits_byte = false;
    }
    if (!fits_byte) widen();
    reserve(ascii + units);
    const uint32_t n = len();
    if (!is_wide()) {
        uint8_t* dst = bytes_mut() + n;
        std::memcpy(dst, p, ascii);
        dst += ascii;
        for (const uint8_t* q = p + ascii; q < end;) {
            size_t used;
            *dst++ = static_cast<uint8_t>(next_lenient(q, end, used));
            q += used;
        }
        set_len(static_cast<uint32_t>(dst - bytes_mut()));
    } else {
        uint16_t* dst = wide_mut() + n;
        for (size_t i = 0; i < ascii; ++i) *dst++ = p[i];
        for (const uint8_t* q = p + ascii; q < end;) {
            size_t used;
            push_wide_value(dst, next_lenient(q, end, used));
            q += used;
        }
        set_len(static_cast<uint32_t>(dst - wide_mut()));
    }
}

WString WString::from_utf8_bytes(Bytes bytes) {
    WString s;
    s.push_utf8_bytes(bytes);
    return s;
}

// ---- conversion to UTF-8 ----

WStrToUtf8::WStrToUtf8(WStr s) {
    const size_t ascii = ascii_prefix_len(s);
    // Both members are views into s, so its storage must outlive this object and any borrowed
    // result made from it.
    ascii_ = std::string_view(reinterpret_cast<const char*>(s.data()), ascii);
    rest_ = s.slice_from(static_cast<uint32_t>(ascii));
}

CowUtf8 WStrToUtf8::to_utf8_lossy() const {
    if (rest_.is_empty()) return CowUtf8::borrowed(ascii_);
    std::string out;
    // Only a lower bound, as each non-ASCII unit needs more than one byte; the string grows as
    // required.
    out.reserve(ascii_.size() + rest_.len());
    out.append(ascii_);
    const uint32_t n = rest_.len();
    if (!rest_.is_wide()) {
        const uint8_t* b = rest_.bytes_ptr();
        // Units of a narrow string are code points up to U+00FF: 0xE9 is written as C3 A9.
        for (uint32_t i = 0; i < n; ++i) push_utf8_char(out, b[i]);
    } else {
        const uint16_t* u = rest_.wide_ptr();
        for (uint32_t i = 0; i < n;) {
            size_t units;
            const size_t bytes = wide_char_utf8_len(u, n, i, units);
            if (bytes == 0) {
                // The unit count is 1 here, so only the lone surrogate is replaced and the unit
                // after it is looked at afresh.
                push_utf8_char(out, 0xFFFD);
            } else if (units == 2) {
                // Joins the pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                push_utf8_char(out, 0x10000 + ((char32_t(u[i]) - 0xD800) << 10) + (u[i + 1] - 0xDC00));
            } else {
                push_utf8_char(out, u[i]);
            }
            i += static_cast<uint32_t>(units);
        }
    }
    return CowUtf8::owned(std::move(out));
}

std::optional<size_t> WStrToUtf8::utf16_index(size_t offset) const {
    // Within the prefix one byte is one unit, so offset and index are equal.
    if (offset <= ascii_.size()) return offset;
    size_t running = ascii_.size();
    const uint32_t n = rest_.len();
    if (!rest_.is_wide()) {
        const uint8_t* b = rest_.bytes_ptr();
        for (uint32_t i = 0; i < n; ++i) {
            running += b[i] < 0x80 ? 1 : 2;
            // An offset inside a character rounds up to the index after it. For the narrow units
            // 61 E9, offsets 2 and 3 both give index 2.
            if (running >= offset) return ascii_.size() + i + 1;
        }
        return std::nullopt;
    }
    const uint16_t* u = rest_.wide_ptr();
    for (uint32_t i = 0; i < n;) {
        size_t units;
        const size_t bytes = wide_char_utf8_len(u, n, i, units);
        // Reached only when the offset lies beyond everything before this surrogate; smaller
        // offsets have already returned.
        if (bytes == 0) return std::nullopt;
        running += bytes;
        i += static_cast<uint32_t>(units);
        // Checked after i has moved past the whole character, so the result never falls between
        // the halves of a pair.
        if (running >= offset) return ascii_.size() + i;
    }
    return std::nullopt;
}

// ---- AVM1 decoding ----

namespace utils {

CowUtf8 avm1_utf8_to_str(std::string_view text) {
    // Strictly valid text without a zero byte needs no decoding and is returned as a view of the
    // caller's bytes.
    if (text.find('\0') == std::string_view::npos && is_valid_utf8(text)) {
        return CowUtf8::borrowed(text);
    }
    const size_t zero = text.find('\0');
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = zero == std::string_view::npos ? text.size() : zero;
    // Each entry is the sum the marker bits add up to in the loop below, removed in one
    // subtraction. C3 A9 gives 0xC3 * 64 + 0xA9 = 0x3169, less 0x3080 is 0xE9.
    static constexpr uint32_t OFFSETS[6] = {0, 0x3080, 0xE2080, 0x3C82080, 0xFA082080, 0x82082080};
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        size_t extra;
        // A lone continuation byte is a character by itself, so 0x80 becomes U+0080.
        if (b < 0xC0) {
            extra = 0;
        } else if (b < 0xE0) {
            extra = 1;
        } else if (b < 0xF0) {
            extra = 2;
        } else if (b < 0xF8) {
            extra = 3;
        } else if (b < 0xFC) {
            extra = 4;
        } else {
            extra = 5;
        }
        // A sequence cut off by the end is dropped and ends the text, with no replacement
        // character.
        if (i + extra >= n) break;
        uint32_t v = b;
        // Following bytes are not checked for the continuation pattern: C3 41 is consumed whole
        // and gives 0x81.
        for (size_t k = 1; k <= extra; ++k) v = v * 64u + p[i + k];
        v -= OFFSETS[extra];
        // An overlong zero such as C0 80 also ends the text.
        if (v == 0) break;
        // push_utf8_char checks nothing, so surrogates and too large values are caught here. A
        // subtraction that wraps below zero, as for C0 41, lands among the large ones.
        if (v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
            push_utf8_char(out, v);
        } else {
            push_utf8_char(out, 0xFFFD);
        }
        i += extra + 1;
    }
    return CowUtf8::owned(std::move(out));
}

}  // namespace utils

}  // namespace pennon_wstr
