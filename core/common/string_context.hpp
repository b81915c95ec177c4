#pragma once
// The player's interner (the common strings and the weak set of interned
// strings) and the context that string-making code is handed: the arena's
// mutation context and the interner.
#include <cstdint>

#include "core/common/avm_string.hpp"
#include "core/common/common_strings.hpp"
#include "core/common/weak_set.hpp"
#include "gc/gc.hpp"

namespace pennon_common::avm_string {

using common::CommonStrings;

class AvmStringInterner {
public:
    // Once per player, before any script runs: an empty set, then the table.
    static AvmStringInterner make(pennon_gc::Mutation& mc);

    const CommonStrings& common() const noexcept { return common_; }
    const WeakSet& interned() const noexcept { return interned_; }

    // Marks the common strings; the set's entries are weak.
    void trace(pennon_gc::Tracer& t) const {
        common_.trace(t);
        interned_.trace(t);
    }

private:
    friend class StringContext;
    AvmStringInterner(CommonStrings common, WeakSet set) : common_(std::move(common)), interned_(std::move(set)) {}
    CommonStrings common_;
    WeakSet interned_;
};

class StringContext {
public:
    StringContext(pennon_gc::Mutation& mc, AvmStringInterner& interner) noexcept : mc_(mc), interner_(interner) {}

    pennon_gc::Mutation& gc() const noexcept { return mc_; }
    const CommonStrings& common() const noexcept { return interner_.common_; }
    AvmStringInterner& interner() const noexcept { return interner_; }

    // [start, end) of s without copying; one ASCII unit and the empty range
    // come from the common table.
    AvmString substring(AvmString s, uint32_t start, uint32_t end);
    // What substring makes of a range the common table does not hold: `part`
    // of the text of a string whose owner_of is `owner`. (For a loop over
    // many pieces of one text, the owner found once.)
    AvmString dependent(pennon_gc::Gc<AvmStringRepr> owner, WStr part) {
        return AvmString(mc_.alloc<AvmStringRepr>(part.data(), part.meta(), owner));
    }
    // The string whose buffer s's substrings share, once s's text has been
    // read (a page and a tail are made one buffer by that read).
    static pennon_gc::Gc<AvmStringRepr> owner_of(AvmString s) noexcept {
        return s.repr()->owner() ? s.repr()->owner() : s.repr();
    }
    // A one-unit string: shared below 128, new otherwise.
    AvmString make_char(uint16_t unit);

    AvmAtom intern(AvmString s);
    // `text` must outlive the player (static storage).
    AvmAtom intern_static(WStr text);
    AvmAtom intern_wstr(WStr text);
    AvmAtom intern_wstr(WString&& text);

private:
    pennon_gc::Mutation& mc_;
    AvmStringInterner& interner_;
};

}  // namespace pennon_common::avm_string
