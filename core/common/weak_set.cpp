// Open addressing over a power-of-two slot array, at most seven eighths full,
// probed a group of eight control bytes at a time (each control byte holds 7
// bits of the hash, so slots are only read on a likely match). Removed slots
// stay marked so that probe runs keep going past them; a rebuild clears them.
#include "core/common/weak_set.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "wstr/ops.hpp"

namespace pennon_common::avm_string {

uint64_t text_hash(WStr s) noexcept { return pennon_wstr::fnv1a_str(s); }

namespace {

constexpr size_t GROUP = 8;
constexpr size_t MIN_BUCKETS = 8;
constexpr uint8_t EMPTY = 0xFF;
constexpr uint8_t DELETED = 0x80;
constexpr uint64_t LSB = 0x0101010101010101ull;
constexpr uint64_t MSB = 0x8080808080808080ull;

inline uint8_t h2(uint64_t hash) noexcept { return static_cast<uint8_t>(hash >> 57); }
inline bool is_full(uint8_t c) noexcept { return (c & 0x80) == 0; }

inline uint64_t load_group(const uint8_t* p) noexcept {
    uint64_t g;
    std::memcpy(&g, p, GROUP);
    if constexpr (std::endian::native == std::endian::big) g = __builtin_bswap64(g);
    return g;
}
// Bytes equal to b (rare false positives next to a true match; callers verify).
inline uint64_t match_byte(uint64_t g, uint8_t b) noexcept {
    const uint64_t x = g ^ (LSB * b);
    return (x - LSB) & ~x & MSB;
}
inline uint64_t match_empty(uint64_t g) noexcept { return g & (g << 1) & MSB; }
inline uint64_t match_empty_or_deleted(uint64_t g) noexcept { return g & MSB; }
inline size_t lowest(uint64_t bits) noexcept { return static_cast<size_t>(std::countr_zero(bits)) / 8; }

}  // namespace

void WeakSet::set_ctrl(size_t i, uint8_t value) noexcept {
    const size_t mask = slots_.size() - 1;
    ctrl_[i] = value;
    ctrl_[((i - GROUP) & mask) + GROUP] = value;
}

std::optional<AvmAtom> WeakSet::find(const pennon_gc::Mutation& mc, WStr text, uint64_t hash) {
    if (slots_.empty()) return std::nullopt;
    const size_t mask = slots_.size() - 1;
    const uint8_t tag = h2(hash);
    size_t pos = static_cast<size_t>(hash) & mask;
    for (size_t stride = GROUP;; pos = (pos + stride) & mask, stride += GROUP) {
        const uint64_t g = load_group(&ctrl_[pos]);
        for (uint64_t bits = match_byte(g, tag); bits != 0; bits &= bits - 1) {
            const size_t i = (pos + lowest(bits)) & mask;
            if (!is_full(ctrl_[i]) || slots_[i].hash != hash) continue;
            const auto live = slots_[i].weak.upgrade(mc);
            if (!live) {
                remove_at(i);
                continue;
            }
            if (pennon_wstr::ops::str_eq(live->text(), text)) return AvmAtom(live);
        }
        if (match_empty(g) != 0) return std::nullopt;
    }
}

size_t WeakSet::find_insert_slot(uint64_t hash) const noexcept {
    const size_t mask = slots_.size() - 1;
    size_t pos = static_cast<size_t>(hash) & mask;
    for (size_t stride = GROUP;; pos = (pos + stride) & mask, stride += GROUP) {
        const uint64_t bits = match_empty_or_deleted(load_group(&ctrl_[pos]));
        if (bits != 0) return (pos + lowest(bits)) & mask;
    }
}

void WeakSet::remove_at(size_t i) noexcept {
    set_ctrl(i, DELETED);
    slots_[i].weak = {};
    --items_;
}

void WeakSet::prune(const pennon_gc::Mutation& mc) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (is_full(ctrl_[i]) && !slots_[i].weak.upgrade(mc)) remove_at(i);
    }
}

void WeakSet::rebuild(size_t buckets) {
    std::vector<uint8_t> old_ctrl = std::move(ctrl_);
    std::vector<Slot> old_slots = std::move(slots_);
    ctrl_.assign(buckets + GROUP, EMPTY);
    slots_.assign(buckets, Slot{});
    for (size_t i = 0; i < old_slots.size(); ++i) {
        if (!is_full(old_ctrl[i])) continue;
        const size_t j = find_insert_slot(old_slots[i].hash);
        set_ctrl(j, h2(old_slots[i].hash));
        slots_[j] = old_slots[i];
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
            // At least half survived: make room for one more than before, in
            // place when that leaves the table at most half full, else doubled.
            const size_t needed = before + 1;
            const size_t full_capacity = capacity_for(slots_.size());
            if (needed <= full_capacity / 2) {
                rebuild(slots_.size());
            } else {
                const size_t want = std::max(needed, full_capacity + 1);
                size_t buckets = std::max(std::bit_ceil(want), MIN_BUCKETS);
                while (capacity_for(buckets) < want) buckets *= 2;
                rebuild(buckets);
            }
        } else {
            // More than half were dead: their slots suffice once cleared.
            rebuild(slots_.size());
        }
    }
    const size_t i = find_insert_slot(hash);
    if (ctrl_[i] == EMPTY) --growth_left_;
    set_ctrl(i, h2(hash));
    slots_[i] = Slot{atom.repr().downgrade(), hash};
    ++items_;
    // The root holding this set may already be traced in a running cycle.
    mc.core().weak_barrier(atom.repr().header());
}

void WeakSet::trace(pennon_gc::Tracer& t) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (is_full(ctrl_[i])) t.visit(slots_[i].weak);
    }
}

}  // namespace pennon_common::avm_string
