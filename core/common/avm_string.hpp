#pragma once
// Script strings: immutable Flash strings in the player's arena, passed around as
// copyable handles. Concatenation appends in place into spare room of a shared
// buffer when it safely can, and substrings share their source's buffer; such
// dependent strings keep their buffer's owner alive. A page buffer's room is
// its maker's: a concatenation onto one of its pages holds the page and a
// tail of its own, and is made whole when its text is first read.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "gc/gc.hpp"
#include "wstr/common.hpp"
#include "wstr/format.hpp"

namespace pennon_common::avm_string {

namespace common {
class CommonStrings;
}

using pennon_wstr::LengthError;
using pennon_wstr::WStr;
using pennon_wstr::WString;

// Set when a page and a tail could not be made whole as the string was read
// (the memory was refused): the string read as zeros of its length, and the
// script running on this thread is to end with the out-of-memory error at its
// next check, which clears it.
inline thread_local bool join_refused = false;

// The arena object behind every script string.
class AvmStringRepr {
public:
    static constexpr uint32_t INTERNED = 0x8000'0000u;

    // A string that owns `capacity` units of buffer at ptr (0: owns none).
    AvmStringRepr(const void* ptr, uint32_t meta, uint32_t capacity, uint32_t chars_used) noexcept
        : ptr_(ptr), meta_(meta), capacity_(capacity), chars_used_(chars_used) {}
    // A dependent string: text inside the buffer of `owner`.
    AvmStringRepr(const void* ptr, uint32_t meta, pennon_gc::Gc<AvmStringRepr> owner) noexcept
        : ptr_(ptr), owner_(owner), meta_(meta) {}
    // A page followed by a tail in a buffer of its own (`capacity` units at
    // ptr, `tail_len` used), not yet made whole.
    AvmStringRepr(const void* ptr, uint32_t meta, pennon_gc::Gc<AvmStringRepr> page, uint32_t capacity,
                  uint32_t tail_len) noexcept
        : ptr_(ptr), owner_(page), meta_(meta), capacity_(capacity), chars_used_(tail_len) {}
    struct PageBuffer {};
    // A page buffer: it owns itself, which marks it.
    AvmStringRepr(const void* ptr, uint32_t meta, uint32_t capacity, uint32_t chars_used, PageBuffer) noexcept
        : ptr_(ptr),
          owner_(pennon_gc::Gc<AvmStringRepr>::from_ptr(this)),
          meta_(meta),
          capacity_(capacity),
          chars_used_(chars_used) {}
    // Inline: most strings a script drops own no buffer (pieces of another,
    // texts inside their object), and the sweep then makes no call.
    ~AvmStringRepr() {
        if (capacity() != 0) free_own_buffer();
    }
    AvmStringRepr(const AvmStringRepr&) = delete;
    AvmStringRepr& operator=(const AvmStringRepr&) = delete;

    void trace(pennon_gc::Tracer& t) const { t.visit(owner_); }
    // The buffer this string owns, for the collector's pacing.
    std::size_t gc_external_bytes() const noexcept {
        return std::size_t{capacity()} << ((meta_ & pennon_wstr::WIDE_MASK) != 0 ? 1 : 0);
    }

    WStr text() const noexcept {
        // Owning a buffer and depending on another: a page and a tail.
        if (owner_ && capacity_ != 0) [[unlikely]]
            return WStr::from_raw(join(), meta_);
        return WStr::from_raw(ptr_, meta_);
    }
    const void* ptr() const noexcept { return ptr_; }
    uint32_t meta() const noexcept { return meta_; }
    pennon_gc::Gc<AvmStringRepr> owner() const noexcept { return owner_; }
    bool is_dependent() const noexcept { return static_cast<bool>(owner_); }
    uint32_t capacity() const noexcept { return capacity_ & ~INTERNED; }
    uint32_t chars_used() const noexcept { return chars_used_; }
    bool is_interned() const noexcept { return (capacity_ & INTERNED) != 0; }
    bool is_page_buffer() const noexcept { return owner_.get() == this; }
    // A page and a tail not yet made whole.
    bool is_joined_later() const noexcept { return owner_ && capacity_ != 0 && owner_.get() != this; }

    // Low 32 bits of the property hash, computed once (0 is recomputed).
    uint32_t property_hash32() const noexcept;

private:
    friend class AvmString;
    friend class StringContext;
    friend class AvmStringInterner;
    friend class common::CommonStrings;

    void free_own_buffer() noexcept;
    // Changes that link no objects, so they need no write barrier.
    void set_interned() const noexcept { capacity_ |= INTERNED; }
    // Makes a page and a tail one buffer (nothing for a page buffer) and
    // answers the units to read: the new buffer, told to the arena whose
    // mutate runs; where its memory is refused, zeros of its length, with
    // `join_refused` set.
    const void* join() const noexcept;

    mutable const void* ptr_;
    mutable pennon_gc::Gc<AvmStringRepr> owner_;
    uint32_t meta_;
    mutable uint32_t capacity_ = 0;    // with the interned flag in bit 31
    mutable uint32_t chars_used_ = 0;  // the append frontier of a buffer owner
    mutable uint32_t hash_ = 0;
};

class AvmAtom;

// A handle to a script string. Default-constructed handles are null and are
// only placeholders to be assigned.
class AvmString {
public:
    AvmString() noexcept = default;
    explicit AvmString(pennon_gc::Gc<AvmStringRepr> repr) noexcept : repr_(repr) {}

    // A copy of the units, same width; up to 32 bytes of them inside the
    // string's own object.
    static AvmString make(pennon_gc::Mutation& mc, WStr s);
    // Takes over the buffer.
    static AvmString make(pennon_gc::Mutation& mc, WString&& s);
    // The most bytes of units make_inline keeps inside a string's object.
    static constexpr uint32_t kMadeInlineMax = 128;
    // A string of `len` units (wide or not, at most kMadeInlineMax bytes of
    // them) inside its own object, `write(units)` writing their bytes: a
    // text put together (a join) without a buffer of its own.
    template <class Write>
    static AvmString make_inline(pennon_gc::Mutation& mc, uint32_t len, bool wide, Write&& write) {
        uint8_t* units = nullptr;
        const AvmString s = make_unwritten(mc, len, wide, units);
        write(units);
        return s;
    }
    static AvmString new_utf8(pennon_gc::Mutation& mc, std::string_view text);
    static AvmString new_utf8_bytes(pennon_gc::Mutation& mc, std::span<const uint8_t> bytes);
    // Points at static ASCII text that outlives the arena; owns no buffer.
    static AvmString new_ascii_static(pennon_gc::Mutation& mc, std::string_view text);

    // left + right. A result past WStr::MAX_LEN units is reported (scripts
    // control the lengths); `concat` treats it as a broken contract and panics.
    static std::expected<AvmString, LengthError> concat_checked(pennon_gc::Mutation& mc, AvmString left,
                                                                AvmString right);
    static AvmString concat(pennon_gc::Mutation& mc, AvmString left, AvmString right);
    // The same with text that is no script string yet (a number's digits),
    // so that nothing is made for it.
    static std::expected<AvmString, LengthError> concat_checked(pennon_gc::Mutation& mc, AvmString left, WStr right);

    // The bytes concat(left, right) takes anew: none when it appends into
    // room its buffer holds, the units it writes when that buffer grows in
    // its own mapping, else the new buffer's. 0 when the result is too long.
    static uint64_t concat_allocation(AvmString left, AvmString right) noexcept;
    static uint64_t concat_allocation(AvmString left, WStr right) noexcept;

    // The capacity of the new buffer a concatenation of combined length n gets.
    static uint32_t concat_capacity(uint64_t n);
    // The capacity of the new buffer of an appended string that outgrew its
    // buffer, for combined length n: geometric at every length.
    static uint32_t append_capacity(uint64_t n);

    // keep + tail as the first page of a new page buffer of `capacity` units
    // (at least their length), whose room only `extend_page` writes.
    static AvmString new_page(pennon_gc::Mutation& mc, WStr keep, WStr tail, uint32_t capacity);
    // page[0, keep) + tail written on in place past `page`, the last page of
    // its buffer, when tail starts with page[keep, len) and the room holds
    // the rest; none otherwise.
    static std::optional<AvmString> extend_page(pennon_gc::Mutation& mc, AvmString page, uint32_t keep, WStr tail);
    // The page and the tail of a concatenation onto a page not yet made
    // whole: reading them makes nothing.
    struct PageAndTail;
    std::optional<PageAndTail> page_and_tail() const noexcept;

    WStr as_wstr() const noexcept { return repr_->text(); }
    operator WStr() const noexcept { return as_wstr(); }
    // Length and width read nothing of the text (a page and a tail stay so).
    uint32_t len() const noexcept { return repr_->meta() & ~pennon_wstr::WIDE_MASK; }
    bool is_empty() const noexcept { return len() == 0; }
    bool is_wide() const noexcept { return (repr_->meta() & pennon_wstr::WIDE_MASK) != 0; }
    bool is_interned() const noexcept { return repr_->is_interned(); }
    bool is_dependent() const noexcept { return repr_->is_dependent(); }
    std::optional<AvmAtom> as_interned() const noexcept;
    // Low 32 bits of the property hash, cached in the string.
    uint32_t property_hash() const noexcept { return repr_->property_hash32(); }

    pennon_gc::Gc<AvmStringRepr> repr() const noexcept { return repr_; }
    explicit operator bool() const noexcept { return static_cast<bool>(repr_); }
    static bool ptr_eq(AvmString a, AvmString b) noexcept { return a.repr_ == b.repr_; }

    void trace(pennon_gc::Tracer& t) const { t.visit(repr_); }

    // Same object; two different interned strings are unequal without reading
    // the text; else the units are compared across widths.
    friend bool operator==(AvmString a, AvmString b) noexcept;

private:
    // make_inline's object, its units not yet written (`units` set to them).
    static AvmString make_unwritten(pennon_gc::Mutation& mc, uint32_t len, bool wide, uint8_t*& units);
    // Raises the capacity of a buffer in its own mapping to hold `more` units
    // past its frontier; false when it has no mapping or no room left.
    static bool grow_in_place(pennon_gc::Mutation& mc, const AvmStringRepr& owner, uint32_t more);

    pennon_gc::Gc<AvmStringRepr> repr_;
};

struct AvmString::PageAndTail {
    AvmString page;
    WStr tail;
};

// A handle to an interned string: equal exactly when it is the same object.
class AvmAtom {
public:
    AvmAtom() noexcept = default;

    operator AvmString() const noexcept { return AvmString(repr_); }
    AvmString as_string() const noexcept { return AvmString(repr_); }
    WStr as_wstr() const noexcept { return repr_->text(); }
    operator WStr() const noexcept { return as_wstr(); }
    uint32_t len() const noexcept { return as_wstr().len(); }
    uint32_t property_hash() const noexcept { return repr_->property_hash32(); }
    pennon_gc::Gc<AvmStringRepr> repr() const noexcept { return repr_; }
    explicit operator bool() const noexcept { return static_cast<bool>(repr_); }

    void trace(pennon_gc::Tracer& t) const { t.visit(repr_); }
    friend bool operator==(AvmAtom a, AvmAtom b) noexcept { return a.repr_ == b.repr_; }

private:
    friend class AvmString;
    friend class StringContext;
    friend class AvmStringInterner;
    friend class common::CommonStrings;
    friend class WeakSet;
    explicit AvmAtom(pennon_gc::Gc<AvmStringRepr> repr) noexcept : repr_(repr) {}
    pennon_gc::Gc<AvmStringRepr> repr_;
};

namespace repr {

// The AVM2 property hash of a text: FNV-1a over the hashing bytes of the text
// from its own starting value; equal in both widths.
uint64_t property_hash_of(WStr s) noexcept;

}  // namespace repr

}  // namespace pennon_common::avm_string

template <>
struct std::hash<pennon_common::avm_string::AvmAtom> {
    size_t operator()(const pennon_common::avm_string::AvmAtom& a) const noexcept {
        return std::hash<const void*>{}(a.repr().get());
    }
};

// Display and debug ("{:?}") text, as for Flash strings.
template <>
struct fmt::formatter<pennon_common::avm_string::AvmString> : fmt::formatter<pennon_wstr::WStr> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_common::avm_string::AvmString& s, FormatContext& ctx) const {
        return fmt::formatter<pennon_wstr::WStr>::format(s.as_wstr(), ctx);
    }
};
template <>
struct fmt::formatter<pennon_common::avm_string::AvmAtom> : fmt::formatter<pennon_wstr::WStr> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_common::avm_string::AvmAtom& s, FormatContext& ctx) const {
        return fmt::formatter<pennon_wstr::WStr>::format(s.as_wstr(), ctx);
    }
};
