// WString storage: a malloc'd buffer that grows by doubling, clamped to the
// largest length a Flash string can have.
#include <fmt/core.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/panic.hpp"
#include "wstr/common.hpp"

namespace pennon_wstr {

void panic_on_invalid_length(uint64_t len) {
    pennon::panic(fmt::format("Too many code units in Pennon string (len = {})", len));
}

void panic_out_of_bounds() { pennon::panic("string indices out of bounds"); }

WStr WStr::from_units(Units u) {
    if (auto* b = std::get_if<Bytes>(&u)) return from_bytes(*b);
    return from_wide(std::get<Wide>(u));
}

namespace {

// Zero units yields a null pointer, so an empty string holds no heap block. Wide units take two
// bytes each, hence the shift.
void* alloc_units(uint64_t n, bool wide) {
    if (n == 0) return nullptr;
    void* p = std::malloc(static_cast<size_t>(n) << (wide ? 1 : 0));
    if (!p) throw std::bad_alloc();
    return p;
}

// A failed realloc leaves the old block valid, and the throw comes before grow_for stores
// anything, so the string keeps its contents.
void* realloc_units(void* old, uint64_t n, bool wide) {
    void* p = std::realloc(old, static_cast<size_t>(n) << (wide ? 1 : 0));
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void WString::free_buffer(void* buf) noexcept { std::free(buf); }

void WString::release() noexcept {
    std::free(ptr_);
    ptr_ = nullptr;
}

// Capacity 8 needing 9 gives 16, 8 needing 40 gives 40, and 0 needing 1 gives the minimum of 8.
// The final clamp cannot drop below needed, because larger requests have already panicked.
uint32_t WString::grown_capacity(uint32_t cap, uint64_t needed) {
    if (needed > WStr::MAX_LEN) panic_on_invalid_length(needed);
    uint64_t next = static_cast<uint64_t>(cap) * 2;
    if (next < needed) next = needed;
    if (next < 8) next = 8;
    if (next > WStr::MAX_LEN) next = WStr::MAX_LEN;
    return static_cast<uint32_t>(next);
}

WString WString::with_capacity(uint64_t capacity, bool wide) {
    if (capacity > WStr::MAX_LEN) panic_on_invalid_length(capacity);
    WString s;
    s.ptr_ = alloc_units(capacity, wide);
    s.cap_ = static_cast<uint32_t>(capacity);
    s.meta_ = wide ? WIDE_MASK : 0;
    return s;
}

// The units are copied, so the vector can be destroyed on return.
WString WString::from_buf(UnitsBuf buf) {
    if (auto* b = std::get_if<std::vector<uint8_t>>(&buf)) {
        return from_wstr(WStr::from_bytes(*b));
    }
    return from_wstr(WStr::from_wide(std::get<std::vector<uint16_t>>(buf)));
}

WString WString::from_wstr(WStr s) {
    WString out = with_capacity(s.len(), s.is_wide());
    if (s.len() != 0) std::memcpy(out.ptr_, s.data(), size_t{s.len()} << (s.is_wide() ? 1 : 0));
    out.set_len(s.len());
    return out;
}

void WString::grow_for(uint64_t additional) {
    // Summed in 64 bits so that a large addition reaches the length check instead of wrapping.
    const uint64_t needed = uint64_t{len()} + additional;
    if (needed <= cap_) return;
    const uint32_t next = grown_capacity(cap_, needed);
    ptr_ = realloc_units(ptr_, next, is_wide());
    cap_ = next;
}

void WString::reserve(uint64_t additional) { grow_for(additional); }

// The new block is filled before the old one is freed, so a failed allocation leaves the string
// intact. Capacity becomes exactly the length, so the next append has to grow.
void WString::widen() {
    if (is_wide()) return;
    const uint32_t n = len();
    auto* units = static_cast<uint16_t*>(alloc_units(n, true));
    const auto* bytes = static_cast<const uint8_t*>(ptr_);
    for (uint32_t i = 0; i < n; ++i) units[i] = bytes[i];
    std::free(ptr_);
    ptr_ = units;
    cap_ = n;
    meta_ = n | WIDE_MASK;
}

void WString::push(uint16_t unit) {
    // Widening must precede grow_for, which sizes the block by the current width and whose spare
    // room widen would discard.
    if (!is_wide() && unit > 0xFF) widen();
    grow_for(1);
    const uint32_t n = len();
    if (is_wide()) {
        wide_mut()[n] = unit;
    } else {
        bytes_mut()[n] = static_cast<uint8_t>(unit);
    }
    set_len(n + 1);
}

void WString::push_byte(uint8_t byte) {
    grow_for(1);
    const uint32_t n = len();
    if (is_wide()) {
        wide_mut()[n] = byte;
    } else {
        bytes_mut()[n] = byte;
    }
    set_len(n + 1);
}

void WString::push_char(char32_t c) {
    if (!is_wide()) {
        if (c < 0x100) {
            push_byte(static_cast<uint8_t>(c));
            return;
        }
        widen();
    }
    // A unit below 0x100 can still arrive here when the string is already wide.
    if (c < 0x10000) {
        push(static_cast<uint16_t>(c));
        return;
    }
    grow_for(2);
    const uint32_t n = len();
    // Beyond 16 bits the character becomes a surrogate pair: 0x1F600 leaves 0xF600, whose upper
    // ten bits give 0xD83D and lower ten 0xDE00.
    const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
    wide_mut()[n] = static_cast<uint16_t>(0xD800 | ((v >> 10) & 0x3FF));
    wide_mut()[n + 1] = static_cast<uint16_t>(0xDC00 | (v & 0x3FF));
    set_len(n + 2);
}

void WString::push_str(WStr s) {
    // Done before the empty check, so appending an empty wide string still widens a narrow one.
    if (!is_wide() && s.is_wide()) widen();
    const uint32_t add = s.len();
    if (add == 0) return;
    grow_for(add);
    const uint32_t n = len();
    if (!is_wide()) {
        std::memcpy(bytes_mut() + n, s.bytes_ptr(), add);
    } else if (s.is_wide()) {
        std::memcpy(wide_mut() + n, s.wide_ptr(), size_t{add} * 2);
    } else {
        // A narrow source has no matching layout to memcpy, so each byte is zero-extended into a
        // 16-bit unit.
        uint16_t* dst = wide_mut() + n;
        const uint8_t* src = s.bytes_ptr();
        for (uint32_t i = 0; i < add; ++i) dst[i] = src[i];
    }
    set_len(n + add);
}

}  // namespace pennon_wstr
