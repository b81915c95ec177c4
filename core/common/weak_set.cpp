// Open addressing with linear probing over a power-of-two slot array, at most
// seven eighths full. Removed slots stay as markers so that probe runs keep
// going past them; a rebuild clears them.
#include "core/common/weak_set.hpp"

#include <bit>

#include "wstr/ops.hpp"

namespace pennon_common::avm_string {

uint64_t text_hash(WStr s) noexcept { return pennon_wstr::fnv1a_str(s); }

namespace {

constexpr size_t MIN_BUCKETS = 8;

inline size_t start_index(uint64_t hash, size_t mask) noexcept {
    return static_cast<size_t>(hash ^ (hash >> 29)) & mask;
}

}  // namespace

std::optional<AvmAtom> WeakSet::find(const pennon_gc::Mutation& mc, WStr text, uint64_t hash) {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    for (size_t i = start_index(hash, mask);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.never_used()) return std::nullopt;
        if (!slot.full() || slot.hash != hash) continue;
        const auto live = slot.weak.upgrade(mc);
        if (!live) {
            remove_at(i);
            continue;
        }
        if (pennon_wstr::ops::str_eq(live->text(), text)) return AvmAtom(live);
    }
}

void WeakSet::remove_at(size_t i) noexcept {
    slots_[i].weak = {};
    slots_[i].hash = 1;
    --items_;
}

size_t WeakSet::prune(const pennon_gc::Mutation& mc) {
    size_t removed = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].full() && !slots_[i].weak.upgrade(mc)) {
            remove_at(i);
            ++removed;
        }
    }
    return removed;
}

void WeakSet::rebuild(size_t buckets) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(buckets, Slot{});
    const size_t mask = buckets - 1;
    for (const Slot& s : old) {
        if (!s.full()) continue;
        size_t i = start_index(s.hash, mask);
        while (slots_[i].full()) i = (i + 1) & mask;
        slots_[i] = s;
    }
    growth_left_ = capacity_for(buckets) - items_;
}

void WeakSet::insert(pennon_gc::Mutation& mc, AvmAtom atom, uint64_t hash) {
    if (growth_left_ == 0) {
        const size_t before = items_;
        prune(mc);
        if (slots_.empty()) {
            rebuild(MIN_BUCKETS);
        } else if (items_ * 2 >= before) {
            // At least half survived: make room for one more than before.
            const size_t needed = before + 1;
            const size_t full_capacity = capacity_for(slots_.size());
            if (needed <= full_capacity / 2) {
                rebuild(slots_.size());
            } else {
                const size_t want = std::max(needed, full_capacity + 1);
                size_t buckets = std::bit_ceil(want + want / 7 + 1);
                while (capacity_for(buckets) < want) buckets *= 2;
                rebuild(std::max(buckets, MIN_BUCKETS));
            }
        } else {
            // More than half were dead: their slots suffice once cleared.
            rebuild(slots_.size());
        }
    }
    const size_t mask = slots_.size() - 1;
    size_t i = start_index(hash, mask);
    while (slots_[i].full()) i = (i + 1) & mask;
    if (slots_[i].never_used()) --growth_left_;
    slots_[i].weak = atom.repr().downgrade();
    slots_[i].hash = hash;
    ++items_;
    // The root holding this set may already be traced in a running cycle.
    mc.core().weak_barrier(atom.repr().header());
}

void WeakSet::trace(pennon_gc::Tracer& t) const {
    for (const Slot& s : slots_) {
        if (s.full()) t.visit(s.weak);
    }
}

}  // namespace pennon_common::avm_string
