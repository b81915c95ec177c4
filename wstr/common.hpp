#pragma once
// Flash strings: sequences of 16-bit code units stored either narrow (one byte a
// unit, Latin-1) or wide (UTF-16 units, unpaired surrogates kept). WStr is a
// borrowed view, WString an owned growable buffer.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pennon_wstr {

using Bytes = std::span<const uint8_t>;
using Wide = std::span<const uint16_t>;

// The units of a view: bytes (narrow) or 16-bit units (wide).
using Units = std::variant<Bytes, Wide>;
// Owned units, the input of WString::from_buf.
using UnitsBuf = std::variant<std::vector<uint8_t>, std::vector<uint16_t>>;

inline constexpr uint32_t WIDE_MASK = 0x8000'0000u;

// Where empty views point: aligned for either width, never written.
inline constexpr uint16_t EMPTY_UNITS[1] = {0};

// Ends the program: a length that no Flash string can have.
[[noreturn]] void panic_on_invalid_length(uint64_t len);
// Ends the program: a sub-view outside its string.
[[noreturn]] void panic_out_of_bounds();

// A result that would pass WStr::MAX_LEN units. Operations that scripts reach
// report it, so that the script machines can raise it as a script error.
struct LengthError {
    uint64_t len = 0;
};

class WStr {
public:
    static constexpr uint32_t MAX_LEN = 0x7FFF'FFFFu;

    constexpr WStr() noexcept = default;
    // Narrow view over bytes.
    static WStr from_bytes(Bytes bytes) {
        check_len(bytes.size());
        return WStr(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // Wide view over 16-bit units.
    static WStr from_wide(Wide units) {
        check_len(units.size());
        return WStr(units.data(), static_cast<uint32_t>(units.size()) | WIDE_MASK);
    }
    // Narrow view over ASCII or Latin-1 text given as chars.
    static WStr from_latin1(std::string_view s) {
        return from_bytes(Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    }
    static WStr from_units(Units u);
    // From raw parts (pointer to the first unit and the length word).
    static constexpr WStr from_raw(const void* ptr, uint32_t meta) noexcept { return WStr(ptr, meta); }

    constexpr uint32_t len() const noexcept { return meta_ & ~WIDE_MASK; }
    constexpr bool is_empty() const noexcept { return len() == 0; }
    constexpr bool is_wide() const noexcept { return (meta_ & WIDE_MASK) != 0; }
    constexpr uint32_t meta() const noexcept { return meta_; }
    constexpr const void* data() const noexcept { return ptr_; }

    const uint8_t* bytes_ptr() const noexcept { return static_cast<const uint8_t*>(ptr_); }
    const uint16_t* wide_ptr() const noexcept { return static_cast<const uint16_t*>(ptr_); }
    // Only valid for the matching width.
    Bytes bytes() const noexcept { return Bytes(bytes_ptr(), len()); }
    Wide wide() const noexcept { return Wide(wide_ptr(), len()); }
    Units units() const noexcept {
        if (is_wide()) return wide();
        return bytes();
    }

    // The unit at i (no bounds check beyond the library assertions).
    uint16_t at(uint32_t i) const noexcept { return is_wide() ? wide_ptr()[i] : static_cast<uint16_t>(bytes_ptr()[i]); }
    // The unit at i, or none past the end.
    bool get(uint32_t i, uint16_t& out) const noexcept {
        if (i >= len()) return false;
        out = at(i);
        return true;
    }

    // Sub-views by unit range (end excluded); the width stays.
    WStr slice(uint32_t start, uint32_t end) const {
        if (start > end || end > len()) panic_out_of_bounds();
        const unsigned shift = is_wide() ? 1 : 0;
        return WStr(static_cast<const uint8_t*>(ptr_) + (static_cast<size_t>(start) << shift),
                    (end - start) | (meta_ & WIDE_MASK));
    }
    WStr slice_from(uint32_t start) const { return slice(start, len()); }
    WStr slice_to(uint32_t end) const { return slice(0, end); }

    // Yields the units in order as 16-bit values, whatever the width.
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = uint16_t;
        using difference_type = std::ptrdiff_t;
        Iter() = default;
        Iter(const void* p, bool wide, uint32_t i) : p_(p), wide_(wide), i_(i) {}
        uint16_t operator*() const {
            return wide_ ? static_cast<const uint16_t*>(p_)[i_]
                         : static_cast<uint16_t>(static_cast<const uint8_t*>(p_)[i_]);
        }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        Iter operator++(int) {
            Iter t = *this;
            ++i_;
            return t;
        }
        bool operator==(const Iter& o) const { return i_ == o.i_; }

    private:
        const void* p_ = nullptr;
        bool wide_ = false;
        uint32_t i_ = 0;
    };
    Iter begin() const { return Iter(ptr_, is_wide(), 0); }
    Iter end() const { return Iter(ptr_, is_wide(), len()); }

private:
    constexpr WStr(const void* ptr, uint32_t meta) noexcept : ptr_(ptr), meta_(meta) {}
    static void check_len(size_t n) {
        if (n > MAX_LEN) panic_on_invalid_length(n);
    }

    const void* ptr_ = EMPTY_UNITS;
    uint32_t meta_ = 0;
};

class WString {
public:
    WString() noexcept = default;
    ~WString() { release(); }
    WString(const WString& o) : WString(from_wstr(o.as_wstr())) {}
    WString(WString&& o) noexcept : ptr_(o.ptr_), meta_(o.meta_), cap_(o.cap_) {
        o.ptr_ = nullptr;
        o.meta_ = 0;
        o.cap_ = 0;
    }
    WString& operator=(const WString& o) {
        if (this != &o) *this = from_wstr(o.as_wstr());
        return *this;
    }
    WString& operator=(WString&& o) noexcept {
        if (this != &o) {
            release();
            ptr_ = std::exchange(o.ptr_, nullptr);
            meta_ = std::exchange(o.meta_, 0);
            cap_ = std::exchange(o.cap_, 0);
        }
        return *this;
    }

    static WString with_capacity(uint64_t capacity, bool wide);
    static WString from_buf(UnitsBuf buf);
    static WString from_wstr(WStr s);
    // Strict: the text is valid UTF-8.
    static WString from_utf8(std::string_view text);
    // Lenient: the bytes may be invalid UTF-8.
    static WString from_utf8_bytes(Bytes bytes);
    static WString from_utf8_bytes(std::string_view bytes) {
        return from_utf8_bytes(Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }

    WStr as_wstr() const noexcept { return WStr::from_raw(ptr_ ? ptr_ : static_cast<const void*>(EMPTY_UNITS), meta_); }
    operator WStr() const noexcept { return as_wstr(); }
    uint32_t len() const noexcept { return meta_ & ~WIDE_MASK; }
    bool is_empty() const noexcept { return len() == 0; }
    bool is_wide() const noexcept { return (meta_ & WIDE_MASK) != 0; }
    uint32_t capacity() const noexcept { return cap_; }
    uint16_t at(uint32_t i) const noexcept { return as_wstr().at(i); }

    void push(uint16_t unit);
    void push_byte(uint8_t byte);
    void push_char(char32_t c);
    void push_str(WStr s);
    void push_utf8(std::string_view text);
    void push_utf8_bytes(Bytes bytes);
    void push_utf8_bytes(std::string_view bytes) {
        push_utf8_bytes(Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // Formatting sink.
    void write_str(std::string_view text) { push_utf8(text); }
    void write_char(char32_t c) { push_char(c); }

    // Makes room for `additional` more units of the current width.
    void reserve(uint64_t additional);
    void clear() noexcept { meta_ &= WIDE_MASK; }
    // Sets the length after units were written through bytes_mut/wide_mut;
    // n must not pass the capacity.
    void set_len(uint32_t n) {
        if (n > cap_) panic_out_of_bounds();
        meta_ = (meta_ & WIDE_MASK) | n;
    }
    // Makes the string wide (a no-op when it already is).
    void widen();

    // Mutable access for in-place edits of the current width.
    uint8_t* bytes_mut() noexcept { return static_cast<uint8_t*>(ptr_); }
    uint16_t* wide_mut() noexcept { return static_cast<uint16_t*>(ptr_); }

    // Hands the buffer over (to a script string): the caller frees it with
    // free_buffer. The string is left empty and narrow.
    void* release_buffer() noexcept {
        meta_ = 0;
        cap_ = 0;
        return std::exchange(ptr_, nullptr);
    }
    static void free_buffer(void* buf) noexcept;

    // The capacity that growing from `cap` to hold at least `needed` units gives
    // (amortised doubling, clamped to WStr::MAX_LEN). `needed` above the limit is
    // the length error.
    static uint32_t grown_capacity(uint32_t cap, uint64_t needed);

private:
    void release() noexcept;
    // Room for `additional` more units: grows by doubling and clamps.
    void grow_for(uint64_t additional);

    void* ptr_ = nullptr;
    uint32_t meta_ = 0;
    uint32_t cap_ = 0;
};

namespace ops {
// Iteration over the units of a view, whatever the width.
using Iter = WStr::Iter;
}  // namespace ops

}  // namespace pennon_wstr
