/*
 * Holds indexed values either as a vector of optional slots or as a map from index to value, and
 * switches between them. While dense, the vector's size is the length and occupied_ counts the
 * filled slots; while sparse, length_ is the length and the map's size is the count. Every dense
 * edit must therefore keep occupied_ in step, because should_be_sparse reads it. Going sparse
 * passes through make_sparse, and the way back is make_empty_dense, at length zero. Growing calls
 * run inside guarded, which turns a refused allocation into an error result.
 */
#include "core/avm2/array.hpp"
#include "core/avm2/outside_growth.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace pennon_core::avm2 {

namespace {

Error out_of_memory() { return Error::make(ErrorClass::Error, 1000, {}); }

// Runs a growing change; an allocation the system refuses becomes #1000.
template <class F>
Result<void> guarded(F&& f) {
    // A vector throws length_error for a size above its max_size and bad_alloc when the allocator
    // refuses; script sees the same error for both.
    try {
        f();
        return {};
    } catch (const std::bad_alloc&) {
        return fail(out_of_memory());
    } catch (const std::length_error&) {
        return fail(out_of_memory());
    }
}

// May the dense elements grow to hold `n`? A growth of their buffer asks
// before it is made when it is large (it doubles, and a long array's doubling
// would pass the ceiling before the run's next check saw it).
bool room_for(const std::vector<std::optional<Value>>& dense, uint64_t n) {
    if (n <= dense.capacity()) return true;
    // The size asked for is the larger of the need and twice the capacity: with capacity 100, n =
    // 101 asks for 200 slots and n = 500 asks for 500.
    const uint64_t grown = std::max<uint64_t>(n, 2 * uint64_t{dense.capacity()});
    return admit_outside_block(grown * sizeof(dense[0]));
}

// What one entry of the sparse map holds on the heap: its node.
constexpr std::uint64_t kMapEntryBytes = 64;

// The entries of a map moved by `delta` (entries below `from` stay).
std::map<uint64_t, Value> rekeyed(const std::map<uint64_t, Value>& map, uint64_t from, int64_t delta) {
    std::map<uint64_t, Value> out;
    // Adding one delta to every key from `from` up keeps the order, so each entry belongs at the
    // end and the hint makes the copy linear. A delta of -1 needs key `from` to be absent, or it
    // would land on its lower neighbour.
    for (const auto& [k, v] : map) out.emplace_hint(out.end(), k >= from ? k + delta : k, v);
    return out;
}

}  // namespace

ArrayStorage ArrayStorage::from_values(std::span<const Value> values) {
    ArrayStorage out;
    out.dense_.assign(values.begin(), values.end());
    out.occupied_ = values.size();
    return out;
}

ArrayStorage ArrayStorage::dense_of(std::vector<std::optional<Value>> slots) noexcept {
    ArrayStorage out;
    // Counted before the move below, which takes the slots away.
    for (const auto& e : slots) out.occupied_ += e.has_value();
    out.dense_ = std::move(slots);
    return out;
}

std::optional<Value> ArrayStorage::get(uint64_t i) const noexcept {
    if (sparse_) {
        auto it = map_.find(i);
        if (it == map_.end()) return std::nullopt;
        return it->second;
    }
    if (i >= dense_.size()) return std::nullopt;
    return dense_[i];
}

std::optional<uint64_t> ArrayStorage::next_present(uint64_t i) const noexcept {
    if (sparse_) {
        auto it = map_.lower_bound(i);
        if (it == map_.end()) return std::nullopt;
        return it->first;
    }
    for (uint64_t k = i; k < dense_.size(); ++k)
        if (dense_[k]) return k;
    return std::nullopt;
}

std::optional<uint64_t> ArrayStorage::prev_present(uint64_t i) const noexcept {
    if (sparse_) {
        // upper_bound finds the first key above i, so the entry before it is the greatest key at
        // or below i; begin() means there is none.
        auto it = map_.upper_bound(i);
        if (it == map_.begin()) return std::nullopt;
        return std::prev(it)->first;
    }
    // k is tested before it is decremented, so the walk includes slot 0 and stops without
    // wrapping. With 5 slots and i = 9 it starts at slot 4.
    for (uint64_t k = std::min<uint64_t>(i + 1, dense_.size()); k-- > 0;)
        if (dense_[k]) return k;
    return std::nullopt;
}

// The map is built aside, so a refused allocation leaves the storage dense.
void ArrayStorage::make_sparse(uint64_t length) {
    // `length` may exceed the slot count, as when set stores far past the end; the extra positions
    // need no entries, since a missing key is a hole. occupied_ is zeroed because the map's size
    // takes over as the count.
    std::map<uint64_t, Value> map;
    for (uint64_t k = 0; k < dense_.size(); ++k)
        if (dense_[k]) map.emplace_hint(map.end(), k, *dense_[k]);
    map_ = std::move(map);
    dense_ = {};
    occupied_ = 0;
    sparse_ = true;
    length_ = length;
}

void ArrayStorage::make_empty_dense() noexcept {
    map_.clear();
    length_ = 0;
    sparse_ = false;
    dense_ = {};
    occupied_ = 0;
}

Result<void> ArrayStorage::set(uint64_t i, Value v) {
    // Only a dense store that stays dense and lies past the end can enlarge the vector, so only
    // that case asks for room first.
    if (!sparse_ && i >= dense_.size() && !should_be_sparse(i + 1, occupied_) && !room_for(dense_, i + 1))
        return fail(out_of_memory());
    return guarded([&] {
        if (sparse_) {
            // insert_or_assign reports true only for a new key, so overwriting an element adds
            // nothing to the noted growth.
            if (map_.insert_or_assign(i, v).second) note_outside_growth(0, kMapEntryBytes);
            if (i >= length_) length_ = i + 1;
            return;
        }
        if (i < dense_.size()) {
            if (!dense_[i]) ++occupied_;
            dense_[i] = v;
            return;
        }
        // The rule sees the count before this store. With 8 values and i = 35 the new length is
        // 36, and 8 is below 36 / 4 = 9, so the storage turns sparse although the store brings the
        // count to 9.
        if (should_be_sparse(i + 1, occupied_)) {
            make_sparse(i + 1);
            map_.insert_or_assign(i, v);
            note_outside_growth(0, kMapEntryBytes);
            return;
        }
        const std::size_t before = dense_.capacity();
        // The resize fills the gap up to i with holes, which is why only one is added to occupied_
        // below.
        dense_.resize(i + 1);
        note_outside_growth(before * sizeof(dense_[0]), dense_.capacity() * sizeof(dense_[0]));
        dense_[i] = v;
        ++occupied_;
    });
}

Result<void> ArrayStorage::set_length(uint64_t n) {
    if (sparse_) {
        if (length_ >= n) {
            // Shrinking drops the keys from n up but stays sparse, however compact the rest is,
            // unless n is zero.
            map_.erase(map_.lower_bound(n), map_.end());
            length_ = n;
            if (n == 0) make_empty_dense();
        } else {
            length_ = n;
        }
        return {};
    }
    const uint64_t slots = dense_.size();
    uint64_t occupied = occupied_;
    if (n <= slots) {
        // Counts whichever part is smaller: the kept slots or the dropped.
        if (slots - n > slots / 2) {
            occupied = 0;
            for (uint64_t k = 0; k < n; ++k) occupied += dense_[k].has_value();
        } else {
            for (uint64_t k = n; k < slots && occupied > 0; ++k) occupied -= dense_[k].has_value();
        }
    }
    // Shrinking can also turn the storage sparse: if 100 slots have values only in the last 60,
    // cutting to 40 leaves none, and 0 is below 40 / 4.
    if (should_be_sparse(n, occupied)) {
        return guarded([&] {
            make_sparse(n);
            // make_sparse copies every present slot, even those past the new length, so the tail
            // is cut here.
            map_.erase(map_.lower_bound(n), map_.end());
        });
    }
    return guarded([&] {
        dense_.resize(n);
        // Set after the resize, so a throw leaves the old count with the old slots.
        occupied_ = occupied;
    });
}

Result<void> ArrayStorage::push(Value v) {
    if (!sparse_ && !room_for(dense_, dense_.size() + 1)) return fail(out_of_memory());
    return guarded([&] {
        if (sparse_) {
            // length_ is above every key in the map, so the new entry belongs at the end.
            map_.emplace_hint(map_.end(), length_, v);
            note_outside_growth(0, kMapEntryBytes);
            ++length_;
            return;
        }
        const std::size_t before = dense_.capacity();
        dense_.emplace_back(v);
        note_outside_growth(before * sizeof(dense_[0]), dense_.capacity() * sizeof(dense_[0]));
        ++occupied_;
    });
}

Result<void> ArrayStorage::push_hole() {
    if (sparse_) {
        ++length_;
        return {};
    }
    // With 32 slots and 7 values, one more hole gives length 33; 7 is below 33 / 4 = 8, so the
    // storage turns sparse.
    if (should_be_sparse(dense_.size() + 1, occupied_)) {
        return guarded([&] { make_sparse(dense_.size() + 1); });
    }
    return guarded([&] { dense_.emplace_back(); });
}

Result<void> ArrayStorage::push_holes(uint64_t count) {
    if (count == 0) return {};
    if (sparse_) {
        length_ += count;
        return {};
    }
    // The occupied count stays, so once the rule says sparse it keeps saying
    // so: asking it at the final length is asking it at every step.
    const uint64_t n = dense_.size() + count;
    if (should_be_sparse(n, occupied_)) return guarded([&] { make_sparse(n); });
    return guarded([&] { dense_.resize(n); });
}

Result<void> ArrayStorage::unshift(Value v) {
    return guarded([&] {
        if (sparse_) {
            // Moving every key up by one frees key 0 for v. The new map is finished before it
            // replaces map_, so a throw leaves the elements untouched.
            auto map = rekeyed(map_, 0, 1);
            map.emplace_hint(map.begin(), 0, v);
            map_ = std::move(map);
            ++length_;
            return;
        }
        dense_.insert(dense_.begin(), v);
        ++occupied_;
    });
}

Result<ArrayStorage> ArrayStorage::splice(uint64_t start, uint64_t count, std::span<const Value> items) {
    const uint64_t length = this->length();
    if (start > length) start = length;
    // start was cut to the length above, so the subtraction cannot wrap.
    const uint64_t taken = std::min(count, length - start);
    ArrayStorage out;
    auto r = guarded([&] {
        if (!sparse_) {
            const auto first = dense_.begin() + static_cast<ptrdiff_t>(start);
            const auto last = first + static_cast<ptrdiff_t>(taken);
            // Both vectors are filled before any member changes, so a throw leaves this storage
            // whole. first and last point into dense_ and are valid only until it is replaced.
            std::vector<std::optional<Value>> run(first, last);
            std::vector<std::optional<Value>> next;
            next.reserve(dense_.size() - taken + items.size());
            next.insert(next.end(), dense_.begin(), first);
            next.insert(next.end(), items.begin(), items.end());
            next.insert(next.end(), last, dense_.end());
            out = dense_of(std::move(run));
            dense_ = std::move(next);
            // out.occupied_ was counted by dense_of, so this must follow it: 10 values, 2 items
            // and 3 values taken leave 9.
            occupied_ = occupied_ + items.size() - out.occupied_;
            return;
        }
        std::map<uint64_t, Value> kept, run;
        for (const auto& [k, v] : map_) {
            if (k < start) kept.emplace_hint(kept.end(), k, v);
            else if (k < start + taken) run.emplace_hint(run.end(), k - start, v);
            else kept.emplace_hint(kept.end(), k - taken + items.size(), v);
        }
        for (uint64_t j = 0; j < items.size(); ++j) kept.insert_or_assign(start + j, items[j]);
        out.sparse_ = true;
        out.map_ = std::move(run);
        out.length_ = taken;
        map_ = std::move(kept);
        length_ = length + items.size() - taken;
    });
    PENNON_TRY_VOID(r);
    return out;
}

void ArrayStorage::delete_index(uint64_t i) {
    if (sparse_) {
        map_.erase(i);
        if (map_.empty() && length_ == 0) make_empty_dense();
        return;
    }
    if (i >= dense_.size() || !dense_[i]) return;
    dense_[i].reset();
    --occupied_;
    // A new hole can tip the balance: 40 slots going from 10 values to 9 fall below 40 / 4 and
    // turn sparse.
    apply_rule();
}

std::optional<Value> ArrayStorage::pop() {
    if (sparse_) {
        if (!map_.empty()) {
            auto last = std::prev(map_.end());
            const Value v = last->second;
            map_.erase(last);
            // The length falls by one whatever the key was: with the last value at 3 and length
            // 10, the length becomes 9.
            --length_;
            return v;
        }
        if (length_ > 0) --length_;
        if (length_ == 0) make_empty_dense();
        return std::nullopt;
    }
    for (uint64_t k = dense_.size(); k-- > 0;) {
        if (!dense_[k]) continue;
        const Value v = *dense_[k];
        // Holes after the value move down instead of being dropped: a, hole, b, hole gives b and
        // leaves a, hole, hole.
        dense_.erase(dense_.begin() + static_cast<ptrdiff_t>(k));
        --occupied_;
        apply_rule();
        return v;
    }
    if (!dense_.empty()) dense_.pop_back();
    return std::nullopt;
}

std::optional<Value> ArrayStorage::shift() {
    if (sparse_) {
        std::optional<Value> out;
        if (auto it = map_.find(0); it != map_.end()) {
            out = it->second;
            map_.erase(it);
        }
        std::map<uint64_t, Value> map;
        // Key 0 is already gone, so k - 1 cannot wrap.
        for (const auto& [k, v] : map_) map.emplace_hint(map.end(), k - 1, v);
        map_ = std::move(map);
        if (length_ > 0) --length_;
        if (map_.empty() && length_ == 0) make_empty_dense();
        return out;
    }
    if (dense_.empty()) return std::nullopt;
    const std::optional<Value> out = dense_.front();
    dense_.erase(dense_.begin());
    if (out) --occupied_;
    apply_rule();
    return out;
}

std::optional<Value> ArrayStorage::remove(uint64_t i) {
    if (sparse_) {
        std::optional<Value> out;
        if (auto it = map_.find(i); it != map_.end()) {
            out = it->second;
            map_.erase(it);
        }
        // Key i had to be erased first; otherwise it would move to i - 1, or wrap round when i is
        // zero.
        map_ = rekeyed(map_, i, -1);
        if (length_ > 0) --length_;
        if (map_.empty() && length_ == 0) make_empty_dense();
        return out;
    }
    if (i >= dense_.size()) return std::nullopt;
    const std::optional<Value> out = dense_[i];
    dense_.erase(dense_.begin() + static_cast<ptrdiff_t>(i));
    if (out) --occupied_;
    apply_rule();
    return out;
}

std::optional<uint32_t> array_index_of(pennon_wstr::WStr name) noexcept {
    const uint32_t n = name.len();
    if (n == 0) return std::nullopt;
    // "0" is an index but "07" is not, so each index has a single spelling.
    if (n > 1 && name.at(0) == '0') return std::nullopt;
    uint32_t value = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint16_t c = name.at(k);
        if (c < '0' || c > '9') return std::nullopt;
        const uint32_t d = c - '0';
        // The first test keeps value * 10 from wrapping. At 429496729 the product is 4294967290,
        // so a digit up to 5 still fits and 6 is refused.
        if (value > 429'496'729u || value * 10 > 0xFFFF'FFFFu - d) return std::nullopt;
        value = value * 10 + d;
    }
    // 4294967295 fits the type but is refused as an index.
    if (value == 0xFFFF'FFFFu) return std::nullopt;
    return value;
}

}  // namespace pennon_core::avm2
