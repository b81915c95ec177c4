#pragma once
// The table of an object's dynamic properties: open addressing over a
// power-of-two slot array, probing with steps 8, 9, 10, ... Deleted slots are
// kept (so enumeration indices stay valid) until a rebuild, which keeps the
// old slot order. Enumeration runs in slot order.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/panic.hpp"
#include "core/avm2/outside_growth.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

template <class K, class V>
class DynamicMap {
public:
    enum class State : uint8_t { Empty, Deleted, Live };
    struct Slot {
        State state = State::Empty;
        bool enumerable = false;
        uint32_t hash = 0;
        K key{};
        V value{};
    };
    struct Found {
        V value;
        bool enumerable;
    };

    std::size_t length() const noexcept { return slots_.size(); }
    std::size_t used() const noexcept { return used_; }
    std::size_t live() const noexcept { return live_; }
    // The slot at a position, for enumeration.
    const Slot& slot(std::size_t i) const noexcept { return slots_[i]; }

    std::optional<Found> get(const K& key) const noexcept {
        const std::size_t i = find(key);
        if (i == NONE) return std::nullopt;
        return Found{slots_[i].value, slots_[i].enumerable};
    }
    bool contains_key(const K& key) const noexcept { return find(key) != NONE; }

    void insert(const K& key, const V& value) {
        if (slots_.empty()) {
            slots_.resize(4);
            note_outside_growth(0, 4 * sizeof(Slot));
        }
        const uint64_t h = key.slot_hash();
        const std::size_t at = find_hashed(key, h);
        if (at != NONE) {
            slots_[at].value = value;
            return;
        }
        place(slots_, Slot{State::Live, true, static_cast<uint32_t>(h), key, value}, h);
        ++used_;
        ++live_;
        if (5 * used_ + 5 > 4 * slots_.size()) remake();
    }

    std::optional<Found> remove(const K& key) noexcept {
        const std::size_t i = find(key);
        if (i == NONE) return std::nullopt;
        Slot& s = slots_[i];
        s.state = State::Deleted;
        --live_;
        Found out{s.value, s.enumerable};
        s.key = K{};
        s.value = V{};
        return out;
    }

    // Sets the flag of a live entry; no entry, no change.
    void set_enumerable(const K& key, bool flag) noexcept {
        const std::size_t i = find(key);
        if (i != NONE) slots_[i].enumerable = flag;
    }

    // Rebuilds the slot array: twice as long when the live entries would
    // crowd the old length, else the same length without deleted slots.
    void remake() {
        const std::size_t old = slots_.size();
        const std::size_t len = 5 * live_ + 5 > 4 * old ? old * 2 : old;
        // A large table asks before it makes its new slots: refused, it fills
        // on (the run ends at its next check) while a sixteenth stays empty.
        if (16 * (used_ + 1) < 15 * old &&
            (outside_growth_refused || !admit_outside_block(uint64_t{len} * sizeof(Slot)))) {
            outside_growth_refused = true;
            return;
        }
        std::vector<Slot> fresh(len);
        for (Slot& s : slots_)
            if (s.state == State::Live) place(fresh, std::move(s), s.hash);
        slots_ = std::move(fresh);
        used_ = live_;
        note_outside_growth(old * sizeof(Slot), len * sizeof(Slot));
    }

    // 1-based position of the next live enumerable slot after enumerant
    // `last` (0: from the start); 0 when none is left.
    uint32_t next_enumerant(uint32_t last) const noexcept {
        for (std::size_t i = last; i < slots_.size(); ++i)
            if (slots_[i].state == State::Live && slots_[i].enumerable) return static_cast<uint32_t>(i + 1);
        return 0;
    }

    void trace(pennon_gc::Tracer& t) const {
        for (const Slot& s : slots_) {
            if (s.state != State::Live) continue;
            t.visit(s.key);
            t.visit(s.value);
        }
    }

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    // The probe sequence of a power-of-two length visits every slot within
    // twice the length steps; the table always keeps an empty slot.
    template <class F>
    static std::size_t probe(std::size_t len, uint64_t h, F&& stop) {
        const std::size_t mask = len - 1;
        std::size_t pos = static_cast<std::size_t>(h) & mask;
        std::size_t step = 8;
        for (std::size_t n = 0; n < 2 * len; ++n) {
            if (stop(pos)) return pos;
            pos = (pos + step) & mask;
            ++step;
        }
        pennon::panic("dynamic map without an empty slot");
    }

    static void place(std::vector<Slot>& slots, Slot&& s, uint64_t h) {
        const std::size_t at = probe(slots.size(), h, [&](std::size_t i) { return slots[i].state == State::Empty; });
        slots[at] = std::move(s);
    }

    std::size_t find(const K& key) const noexcept {
        if (slots_.empty()) return NONE;
        return find_hashed(key, key.slot_hash());
    }

    std::size_t find_hashed(const K& key, uint64_t h) const noexcept {
        std::size_t found = NONE;
        const uint32_t h32 = static_cast<uint32_t>(h);
        probe(slots_.size(), h, [&](std::size_t i) {
            const Slot& s = slots_[i];
            if (s.state == State::Empty) return true;
            if (s.state == State::Live && s.hash == h32 && s.key == key) {
                found = i;
                return true;
            }
            return false;
        });
        return found;
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::size_t live_ = 0;
};

}  // namespace pennon_core::avm2
