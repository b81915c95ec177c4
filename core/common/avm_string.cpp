// Script strings: making, concatenating in place and comparing; page buffers.
#include "core/common/avm_string.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/panic.hpp"
#include "core/common/string_reserve.hpp"
#include "gc/core.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/script_growth.hpp"
#include "wstr/ops.hpp"

namespace pennon_common::avm_string {

using pennon_gc::Gc;
using pennon_gc::Mutation;
using pennon_wstr::WIDE_MASK;

namespace {

constexpr uint64_t PROPERTY_HASH_SEED = 0xa8c7f832281a39c5ull;

// A string grown by appends past this many units moves into a mapping of its
// own (string_reserve.hpp), where it grows in place.
constexpr uint64_t kReservedFrom = 1'048'576;

// A page and a tail made whole from this many bytes on ask the memory
// admission first; smaller ones come a step of a script's count at a time.
constexpr uint64_t kAskJoinFrom = uint64_t{4} << 20;

bool admits_join(uint64_t bytes) {
    constexpr std::string_view kWhat = "the text of an append to a field's text";
    return pennon_memory::admits_script_block(bytes, kWhat) &&
           pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Working, kWhat);
}

void copy_units(uint8_t* dst, bool wide, WStr s) {
    if (s.is_wide() == wide) {
        std::memcpy(dst, s.data(), size_t{s.len()} << (wide ? 1 : 0));
        return;
    }
    auto* out = reinterpret_cast<uint16_t*>(dst);
    const auto* in = static_cast<const uint8_t*>(s.data());
    for (uint32_t i = 0; i < s.len(); ++i) out[i] = in[i];
}

// left + right in a new mapping, counted as twice their length: none when
// the system refuses the mapping.
std::optional<AvmString> reserved_concat(Mutation& mc, WStr l, WStr r, uint64_t n) {
    const bool wide = l.is_wide() || r.is_wide();
    const unsigned shift = wide ? 1 : 0;
    auto* buf = static_cast<uint8_t*>(reserved::reserve(size_t{WStr::MAX_LEN} << shift));
    if (!buf) return std::nullopt;
    copy_units(buf, wide, l);
    copy_units(buf + (size_t{l.len()} << shift), wide, r);
    const auto cap = static_cast<uint32_t>(std::min<uint64_t>(2 * n, WStr::MAX_LEN));
    const uint32_t meta = static_cast<uint32_t>(n) | (wide ? WIDE_MASK : 0u);
    try {
        return AvmString(mc.alloc<AvmStringRepr>(buf, meta, cap, static_cast<uint32_t>(n)));
    } catch (...) {
        reserved::release(buf);
        throw;
    }
}

// Can left + right, left a page, be held as the page and a tail? Not when
// the right side is wider, nor where no stand-in of its length can be read
// should the memory to make it whole be refused.
bool joins_later(WStr l, WStr r, uint64_t n) noexcept {
    return (l.is_wide() || !r.is_wide()) && reserved::zeros(n << (l.is_wide() ? 1 : 0)) != nullptr;
}

// left + right held as the page `left` and a copy of `right`: the page's
// buffer keeps its room for the one that writes its pages.
AvmString join_later(Mutation& mc, AvmString left, WStr r, uint64_t n) {
    const bool wide = left.is_wide();
    WString tail = WString::with_capacity(r.len(), wide);
    tail.push_str(r);
    const uint32_t cap = tail.capacity();
    const uint32_t used = tail.len();
    void* buf = tail.release_buffer();
    const uint32_t meta = static_cast<uint32_t>(n) | (wide ? WIDE_MASK : 0u);
    try {
        return AvmString(mc.alloc<AvmStringRepr>(buf, meta, left.repr(), cap, used));
    } catch (...) {
        WString::free_buffer(buf);
        throw;
    }
}

AvmString own_buffer(Mutation& mc, WString&& s) {
    const uint32_t meta = s.as_wstr().meta();
    const uint32_t cap = s.capacity();
    const uint32_t len = s.len();
    if (cap == 0) {
        // No allocation (the empty string): point at static text.
        return AvmString(mc.alloc<AvmStringRepr>(pennon_wstr::EMPTY_UNITS, meta, 0u, 0u));
    }
    void* buf = s.release_buffer();
    try {
        return AvmString(mc.alloc<AvmStringRepr>(buf, meta, cap, len));
    } catch (...) {
        WString::free_buffer(buf);
        throw;
    }
}

// A short string whose units live in its own arena object: one allocation,
// no buffer to free. It owns no buffer (capacity 0), so nothing appends to it
// in place; objects never move, so its text stays where it was written.
template <uint32_t Bytes>
class InlineRepr final : public AvmStringRepr {
public:
    explicit InlineRepr(WStr s) noexcept : AvmStringRepr(units_, s.meta(), 0u, 0u) {
        std::memcpy(units_, s.data(), size_t{s.len()} << (s.is_wide() ? 1 : 0));
    }
    // Units its maker writes at once, through `units`.
    InlineRepr(uint32_t meta, uint8_t*& units) noexcept : AvmStringRepr(units_, meta, 0u, 0u) { units = units_; }

private:
    alignas(8) uint8_t units_[Bytes];
};

// The most units' bytes a string keeps inside its object.
constexpr size_t kInlineMax = 32;

template <uint32_t Bytes>
AvmString inline_string(Mutation& mc, WStr s) {
    return AvmString(Gc<AvmStringRepr>::from_ptr(mc.alloc<InlineRepr<Bytes>>(s).get()));
}

template <uint32_t Bytes>
AvmString unwritten_string(Mutation& mc, uint32_t meta, uint8_t*& units) {
    return AvmString(Gc<AvmStringRepr>::from_ptr(mc.alloc<InlineRepr<Bytes>>(meta, units).get()));
}

}  // namespace

AvmString AvmString::make_unwritten(Mutation& mc, uint32_t len, bool wide, uint8_t*& units) {
    const size_t bytes = size_t{len} << (wide ? 1 : 0);
    if (bytes > kMadeInlineMax) pennon::panic("bug: an inline string past its most bytes");
    const uint32_t meta = len | (wide ? pennon_wstr::WIDE_MASK : 0);
    if (bytes <= 16) return unwritten_string<16>(mc, meta, units);
    if (bytes <= 32) return unwritten_string<32>(mc, meta, units);
    if (bytes <= 64) return unwritten_string<64>(mc, meta, units);
    return unwritten_string<kMadeInlineMax>(mc, meta, units);
}

void AvmStringRepr::free_own_buffer() noexcept {
    void* buf = const_cast<void*>(ptr_);
    if (capacity() >= kReservedFrom && reserved::release(buf)) return;
    WString::free_buffer(buf);
}

const void* AvmStringRepr::join() const noexcept {
    if (owner_.get() == this) return ptr_;
    const bool wide = (meta_ & WIDE_MASK) != 0;
    const WStr page = owner_->text();
    const WStr tail = WStr::from_raw(ptr_, chars_used_ | (meta_ & WIDE_MASK));
    const uint64_t n = uint64_t{page.len()} + tail.len();
    const uint64_t bytes = n << (wide ? 1 : 0);
    const auto refuse = [&] {
        join_refused = true;
        // Made with the string (join_later): never null here.
        return reserved::zeros(bytes);
    };
    if (bytes >= kAskJoinFrom && !admits_join(bytes)) return refuse();
    WString whole;
    try {
        whole = WString::with_capacity(n, wide);
    } catch (const std::bad_alloc&) {
        (void)pennon_memory::alloc_admission::note_alloc_failed();
        return refuse();
    }
    whole.push_str(page);
    whole.push_str(tail);
    const std::size_t before = gc_external_bytes();
    const uint32_t cap = whole.capacity();
    WString::free_buffer(const_cast<void*>(ptr_));
    ptr_ = whole.release_buffer();
    owner_ = {};
    // A frontier at the start: nothing appends to it in place.
    chars_used_ = 0;
    // Counted from now as the whole, where an arena is told; else as the
    // tail it was made with, the count the arena has of it.
    if (pennon_gc::ArenaCore* arena = pennon_gc::entered_arena()) {
        capacity_ = cap | (capacity_ & INTERNED);
        arena->external_changed(before, gc_external_bytes());
    }
    return ptr_;
}

uint32_t AvmStringRepr::property_hash32() const noexcept {
    if (hash_ != 0) return hash_;
    hash_ = static_cast<uint32_t>(repr::property_hash_of(text()));
    return hash_;
}

namespace repr {

uint64_t property_hash_of(WStr s) noexcept { return pennon_wstr::fnv1a_str(s, PROPERTY_HASH_SEED); }

}  // namespace repr

AvmString AvmString::make(Mutation& mc, WStr s) {
    const size_t bytes = size_t{s.len()} << (s.is_wide() ? 1 : 0);
    if (s.is_empty() || bytes > kInlineMax) return own_buffer(mc, WString::from_wstr(s));
    return bytes <= 16 ? inline_string<16>(mc, s) : inline_string<kInlineMax>(mc, s);
}

AvmString AvmString::make(Mutation& mc, WString&& s) { return own_buffer(mc, std::move(s)); }

AvmString AvmString::new_utf8(Mutation& mc, std::string_view text) { return own_buffer(mc, WString::from_utf8(text)); }

AvmString AvmString::new_utf8_bytes(Mutation& mc, std::span<const uint8_t> bytes) {
    return own_buffer(mc, WString::from_utf8_bytes(bytes));
}

AvmString AvmString::new_ascii_static(Mutation& mc, std::string_view text) {
    const WStr s = WStr::from_latin1(text);
    return AvmString(mc.alloc<AvmStringRepr>(s.data(), s.meta(), 0u, 0u));
}

uint32_t AvmString::concat_capacity(uint64_t n) {
    uint64_t cap;
    if (n < 32) {
        cap = 32;
    } else if (n <= 1'048'576) {
        cap = 2 * n;
    } else {
        cap = n + 1'048'576;
    }
    return static_cast<uint32_t>(cap > WStr::MAX_LEN ? WStr::MAX_LEN : cap);
}

uint32_t AvmString::append_capacity(uint64_t n) {
    // Past a mebibyte the buffer grows eightfold: a script can't free the
    // buffers it outgrew before its frame ends, so they must add up to a
    // small part of the text, and pages past the frontier are never touched.
    const uint64_t cap = n <= 1'048'576 ? concat_capacity(n) : 8 * n;
    return static_cast<uint32_t>(cap > WStr::MAX_LEN ? WStr::MAX_LEN : cap);
}

std::expected<AvmString, LengthError> AvmString::concat_checked(Mutation& mc, AvmString left, AvmString right) {
    if (left.is_empty()) return right;
    return concat_checked(mc, left, right.as_wstr());
}

std::expected<AvmString, LengthError> AvmString::concat_checked(Mutation& mc, AvmString left, WStr r) {
    if (r.is_empty()) return left;
    if (left.is_empty()) return make(mc, r);
    const WStr l = left.as_wstr();
    const uint64_t n = uint64_t{l.len()} + r.len();
    if (n > WStr::MAX_LEN) return std::unexpected(LengthError{n});

    const Gc<AvmStringRepr> owner = left.repr_->owner_ ? left.repr_->owner_ : left.repr_;
    const AvmStringRepr& o = *owner;
    if (o.is_page_buffer()) {
        if (joins_later(l, r, n)) return join_later(mc, left, r, n);
        WString buf = WString::with_capacity(concat_capacity(n), l.is_wide() || r.is_wide());
        buf.push_str(l);
        buf.push_str(r);
        return own_buffer(mc, std::move(buf));
    }
    const unsigned shift = l.is_wide() ? 1 : 0;
    const auto* frontier = static_cast<const uint8_t*>(o.ptr_) + (size_t{o.chars_used_} << shift);
    const auto* left_end = static_cast<const uint8_t*>(l.data()) + (size_t{l.len()} << shift);
    // A wide buffer takes a narrow right side too, widened unit by unit: any
    // ASCII piece is narrow, so otherwise every append to a wide string would
    // copy the whole string.
    if ((l.is_wide() || !r.is_wide()) && o.capacity() != 0 && left_end == frontier &&
        (o.capacity() - o.chars_used_ >= r.len() || grow_in_place(mc, o, r.len()))) {
        // Append in place: no existing string reads units past the frontier.
        auto* dst = const_cast<uint8_t*>(frontier);
        if (l.is_wide() && !r.is_wide()) {
            auto* wide = reinterpret_cast<uint16_t*>(dst);
            const uint8_t* src = static_cast<const uint8_t*>(r.data());
            for (uint32_t i = 0; i < r.len(); ++i) wide[i] = src[i];
        } else {
            std::memcpy(dst, r.data(), size_t{r.len()} << shift);
        }
        o.chars_used_ += r.len();
        const uint32_t meta = static_cast<uint32_t>(n) | (l.meta() & WIDE_MASK);
        return AvmString(mc.alloc<AvmStringRepr>(l.data(), meta, owner));
    }

    // Left at the end of a full buffer: a string grown by appends outgrew it.
    const bool outgrown = left.is_dependent() && left_end == frontier;
    if (outgrown && n > kReservedFrom)
        if (auto s = reserved_concat(mc, l, r, n)) return *s;
    WString buf =
        WString::with_capacity(outgrown ? append_capacity(n) : concat_capacity(n), l.is_wide() || r.is_wide());
    buf.push_str(l);
    buf.push_str(r);
    return own_buffer(mc, std::move(buf));
}

uint64_t AvmString::concat_allocation(AvmString left, AvmString right) noexcept {
    if (left.is_empty()) return 0;
    return concat_allocation(left, right.as_wstr());
}

uint64_t AvmString::concat_allocation(AvmString left, WStr r) noexcept {
    if (r.is_empty()) return 0;
    if (left.is_empty()) return uint64_t{r.len()} << (r.is_wide() ? 1 : 0);
    const WStr l = left.as_wstr();
    const uint64_t n = uint64_t{l.len()} + r.len();
    if (n > WStr::MAX_LEN) return 0;
    const AvmStringRepr& o = left.repr_->owner_ ? *left.repr_->owner_ : *left.repr_;
    if (o.is_page_buffer()) {
        if (joins_later(l, r, n)) return uint64_t{r.len()} << (l.is_wide() ? 1 : 0);
        return uint64_t{concat_capacity(n)} << (l.is_wide() || r.is_wide() ? 1 : 0);
    }
    const unsigned shift = l.is_wide() ? 1 : 0;
    const auto* frontier = static_cast<const uint8_t*>(o.ptr_) + (size_t{o.chars_used_} << shift);
    const auto* left_end = static_cast<const uint8_t*>(l.data()) + (size_t{l.len()} << shift);
    const bool at_frontier = left_end == frontier;
    if ((l.is_wide() || !r.is_wide()) && o.capacity() != 0 && at_frontier) {
        if (o.capacity() - o.chars_used_ >= r.len()) return 0;
        // As grow_in_place grows it: its pages are taken as they are written.
        if (o.capacity() >= kReservedFrom) {
            const size_t bytes = reserved::size_of(o.ptr_);
            if (bytes != 0 && uint64_t{o.chars_used_} + r.len() <= (bytes >> shift)) return uint64_t{r.len()} << shift;
        }
    }
    const bool wide = l.is_wide() || r.is_wide();
    const bool outgrown = left.is_dependent() && at_frontier;
    if (outgrown && n > kReservedFrom) return n << (wide ? 1 : 0);
    return uint64_t{outgrown ? append_capacity(n) : concat_capacity(n)} << (wide ? 1 : 0);
}

bool AvmString::grow_in_place(Mutation& mc, const AvmStringRepr& o, uint32_t more) {
    if (o.capacity() < kReservedFrom) return false;
    const size_t bytes = reserved::size_of(o.ptr_);
    if (bytes == 0) return false;
    const uint64_t units = bytes >> ((o.meta_ & WIDE_MASK) != 0 ? 1 : 0);
    const uint64_t need = uint64_t{o.chars_used_} + more;
    if (need > units) return false;
    // Capacity is what the collector counts: it doubles as the text grows,
    // the pages themselves are only taken as they are written.
    const uint64_t cap = std::min(units, std::max(need, 2 * uint64_t{o.capacity()}));
    const size_t before = o.gc_external_bytes();
    o.capacity_ = static_cast<uint32_t>(cap) | (o.capacity_ & AvmStringRepr::INTERNED);
    mc.external_changed(before, o.gc_external_bytes());
    return true;
}

AvmString AvmString::new_page(Mutation& mc, WStr keep, WStr tail, uint32_t capacity) {
    const uint64_t n = uint64_t{keep.len()} + tail.len();
    WString buf = WString::with_capacity(std::max<uint64_t>(n, capacity), keep.is_wide() || tail.is_wide());
    buf.push_str(keep);
    buf.push_str(tail);
    const uint32_t meta = buf.as_wstr().meta();
    const uint32_t cap = buf.capacity();
    const uint32_t len = buf.len();
    if (cap == 0) return own_buffer(mc, std::move(buf));
    void* ptr = buf.release_buffer();
    Gc<AvmStringRepr> page_buffer;
    try {
        page_buffer = mc.alloc<AvmStringRepr>(ptr, meta, cap, len, AvmStringRepr::PageBuffer{});
    } catch (...) {
        WString::free_buffer(ptr);
        throw;
    }
    return AvmString(mc.alloc<AvmStringRepr>(ptr, meta, page_buffer));
}

std::optional<AvmString> AvmString::extend_page(Mutation& mc, AvmString page, uint32_t keep, WStr tail) {
    if (!page.repr_->owner_ || !page.repr_->owner_->is_page_buffer()) return std::nullopt;
    const AvmStringRepr& o = *page.repr_->owner_;
    const WStr p = page.as_wstr();
    const bool wide = p.is_wide();
    const unsigned shift = wide ? 1 : 0;
    const auto* frontier = static_cast<const uint8_t*>(o.ptr_) + (size_t{o.chars_used_} << shift);
    const auto* end = static_cast<const uint8_t*>(p.data()) + (size_t{p.len()} << shift);
    if (end != frontier || keep > p.len() || (tail.is_wide() && !wide)) return std::nullopt;
    const uint32_t kept = p.len() - keep;
    if (tail.len() < kept || !pennon_wstr::ops::str_eq(p.slice_from(keep), tail.slice(0, kept))) return std::nullopt;
    const WStr more = tail.slice_from(kept);
    if (o.capacity() - o.chars_used_ < more.len()) return std::nullopt;
    copy_units(const_cast<uint8_t*>(frontier), wide, more);
    o.chars_used_ += more.len();
    const uint32_t meta = (p.len() + more.len()) | (wide ? WIDE_MASK : 0u);
    return AvmString(mc.alloc<AvmStringRepr>(p.data(), meta, page.repr_->owner_));
}

std::optional<AvmString::PageAndTail> AvmString::page_and_tail() const noexcept {
    const AvmStringRepr& r = *repr_;
    if (!r.is_joined_later()) return std::nullopt;
    return PageAndTail{AvmString(r.owner_), WStr::from_raw(r.ptr_, r.chars_used_ | (r.meta_ & WIDE_MASK))};
}

AvmString AvmString::concat(Mutation& mc, AvmString left, AvmString right) {
    auto r = concat_checked(mc, left, right);
    if (!r) pennon_wstr::panic_on_invalid_length(r.error().len);
    return *r;
}

std::optional<AvmAtom> AvmString::as_interned() const noexcept {
    if (is_interned()) return AvmAtom(repr_);
    return std::nullopt;
}

bool operator==(AvmString a, AvmString b) noexcept {
    if (a.repr_ == b.repr_) return true;
    if (a.is_interned() && b.is_interned()) return false;
    return pennon_wstr::ops::str_eq(a.as_wstr(), b.as_wstr());
}

}  // namespace pennon_common::avm_string
