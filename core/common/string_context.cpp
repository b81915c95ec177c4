// Substrings, one-unit strings and interning.
#include "core/common/string_context.hpp"

#include "base/panic.hpp"

namespace pennon_common::avm_string {

AvmStringInterner AvmStringInterner::make(pennon_gc::Mutation& mc) {
    // The table is built against this set before either is moved, so the interner receives both in
    // their filled state.
    WeakSet set;
    CommonStrings common = CommonStrings::make(set, mc);
    return AvmStringInterner(std::move(common), std::move(set));
}

AvmString StringContext::substring(AvmString s, uint32_t start, uint32_t end) {
    const WStr text = s.as_wstr();
    // Tested before any bounds check: a range of 9 to 9 on a three-unit string gives the empty
    // string, not a panic.
    if (start == end) return common().empty();
    if (end == start + 1 && start < text.len() && text.at(start) < 128) {
        return common().ascii_char(text.at(start));
    }
    // Passing the owner instead of s keeps a substring of a substring one step from the real
    // buffer. The text had to be read above before asking for the owner.
    return dependent(owner_of(s), text.slice(start, end));  // the slice panics when out of bounds
}

AvmString StringContext::make_char(uint16_t unit) {
    if (unit < 128) return common().ascii_char(unit);
    // The flag asks for wide units only when needed: 0xE9 fits a narrow buffer, 0x20AC does not.
    WString s = WString::with_capacity(1, unit > 0xFF);
    s.push(unit);
    return AvmString::make(mc_, std::move(s));
}

AvmAtom StringContext::intern(AvmString s) {
    if (auto atom = s.as_interned()) return *atom;
    const WStr text = s.as_wstr();
    // One hash serves both the lookup and the insert. A dependent string is copied only after the
    // lookup misses, so a known text costs no new buffer.
    const uint64_t hash = text_hash(text);
    if (auto found = interner_.interned_.find(mc_, text, hash)) return *found;
    if (s.is_dependent()) {
        // No interned string may depend on another buffer.
        s = AvmString::make(mc_, text);
        if (s.is_dependent()) pennon::panic("bug: we interned a dependent string");
    }
    // Once marked, the next intern of this string returns at the first line without hashing.
    s.repr()->set_interned();
    const AvmAtom atom(s.repr());
    interner_.interned_.insert(mc_, atom, hash);
    return atom;
}

AvmAtom StringContext::intern_static(WStr text) {
    const uint64_t hash = text_hash(text);
    if (auto found = interner_.interned_.find(mc_, text, hash)) return *found;
    // The representation points straight at the caller's units, hence the lifetime rule on `text`.
    const auto repr = mc_.alloc<AvmStringRepr>(text.data(), text.meta(), 0u, 0u);
    repr->set_interned();
    const AvmAtom atom(repr);
    interner_.interned_.insert(mc_, atom, hash);
    return atom;
}

AvmAtom StringContext::intern_wstr(WStr text) {
    const uint64_t hash = text_hash(text);
    if (auto found = interner_.interned_.find(mc_, text, hash)) return *found;
    const AvmString s = AvmString::make(mc_, text);
    s.repr()->set_interned();
    const AvmAtom atom(s.repr());
    interner_.interned_.insert(mc_, atom, hash);
    return atom;
}

AvmAtom StringContext::intern_wstr(WString&& text) {
    const uint64_t hash = text_hash(text);
    if (auto found = interner_.interned_.find(mc_, text, hash)) {
        // On a hit the buffer moves into a local that ends here, so the caller's string is
        // consumed on both paths.
        WString dropped = std::move(text);
        return *found;
    }
    const AvmString s = AvmString::make(mc_, std::move(text));
    s.repr()->set_interned();
    const AvmAtom atom(s.repr());
    interner_.interned_.insert(mc_, atom, hash);
    return atom;
}

}  // namespace pennon_common::avm_string
