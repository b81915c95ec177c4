#pragma once
// The set of interned strings: an open-addressing hash table of weak handles,
// keyed by the text hash. Entries whose strings died are dropped while looking
// up and when the table fills, so no separate collection pass is needed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/common/avm_string.hpp"
#include "gc/gc.hpp"

namespace pennon_common::avm_string {

// The interner's text hash: 64-bit FNV-1a over the hashing bytes of the text.
uint64_t text_hash(WStr s) noexcept;

class WeakSet {
public:
    WeakSet() = default;

    // The live interned string with this text, if any. Dead candidates met on
    // the way are removed.
    std::optional<AvmAtom> find(const pennon_gc::Mutation& mc, WStr text, uint64_t hash);
    // Adds an interned string known to be absent. A full table is first pruned of
    // dead entries, then rebuilt in place or doubled.
    void insert(pennon_gc::Mutation& mc, AvmAtom atom, uint64_t hash);

    // Entries (live or not yet found dead) and slots.
    size_t len() const noexcept { return items_; }
    size_t buckets() const noexcept { return slots_.size(); }

    // Weak: keeps the entries' headers reserved, not the strings alive.
    void trace(pennon_gc::Tracer& t) const;

private:
    struct Slot {
        pennon_gc::GcWeak<AvmStringRepr> weak;
        uint64_t hash = 0;
    };

    // Slots usable before a table of this many slots must grow (7/8 of them).
    static size_t capacity_for(size_t buckets) noexcept { return buckets - buckets / 8; }
    void set_ctrl(size_t i, uint8_t value) noexcept;
    size_t find_insert_slot(uint64_t hash) const noexcept;
    void remove_at(size_t i) noexcept;
    void prune(const pennon_gc::Mutation& mc);
    void rebuild(size_t buckets);

    // One control byte per slot (empty, removed, or 7 bits of the hash), with
    // the first group repeated at the end so a group can be read anywhere.
    std::vector<uint8_t> ctrl_;
    std::vector<Slot> slots_;
    size_t items_ = 0;
    size_t growth_left_ = 0;  // insertions into empty slots still allowed
};

}  // namespace pennon_common::avm_string
