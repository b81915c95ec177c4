#pragma once
// An insertion-ordered map from names to values with one hash index that
// serves both exact and case-folded lookups (the hash folds case).
//
// Entries sit in one array in insertion order. Removing an entry leaves a
// hole in the array instead of shifting the tail, so deleting every entry of
// a big map is linear; holes are squeezed out when an insertion finds more
// holes than entries. Positions are stable until that squeeze, so callers may
// remove entries while walking positions. Small maps have no index and are
// searched by walking the array.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/avm1/property_name.hpp"
#include "core/common/avm_string.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

using pennon_common::avm_string::AvmString;

template <class V>
class PropertyMap {
public:
    static constexpr uint32_t NONE = UINT32_MAX;

    // Live entries.
    uint32_t len() const noexcept { return live_; }
    bool is_empty() const noexcept { return live_ == 0; }
    // Positions run from 0 to slot_count() - 1; holes are not live.
    uint32_t slot_count() const noexcept { return static_cast<uint32_t>(entries_.size()); }
    bool live(uint32_t pos) const noexcept { return entries_[pos].live; }
    AvmString name(uint32_t pos) const noexcept { return entries_[pos].name; }
    const V& value(uint32_t pos) const noexcept { return entries_[pos].value; }
    // An entry to change in any way (attributes, accessors): a change that
    // cached lookups must see.
    V& value_mut(uint32_t pos) noexcept {
        note_change();
        return entries_[pos].value;
    }
    // An entry whose stored value alone changes; the caller reports any other
    // change through note_change().
    V& value_mut_quiet(uint32_t pos) noexcept { return entries_[pos].value; }

    // Cached lookups have read this map: from now on each change of its
    // entries (not of stored values) starts a new lookup epoch.
    void observe() const noexcept { observed_ = true; }
    bool observed() const noexcept { return observed_; }
    void note_change() const noexcept {
        if (observed_) bump_lookup_epoch();
    }

    // The position of the first entry equal to the name (exact or case-folded).
    uint32_t find(WStr name, bool case_sensitive) const noexcept {
        return find_hashed(name, name_hash(name), case_sensitive);
    }
    uint32_t find_hashed(WStr name, uint64_t hash, bool case_sensitive) const noexcept {
        if (index_.empty()) {
            for (uint32_t i = 0; i < entries_.size(); ++i) {
                const Entry& e = entries_[i];
                if (e.live && e.hash == hash && name_eq(e.name, name, case_sensitive)) return i;
            }
            return NONE;
        }
        const uint32_t mask = static_cast<uint32_t>(index_.size()) - 1;
        for (uint32_t slot = static_cast<uint32_t>(hash) & mask;; slot = (slot + 1) & mask) {
            const uint32_t pos = index_[slot];
            if (pos == NONE) return NONE;
            const Entry& e = entries_[pos];
            if (e.live && e.hash == hash && name_eq(e.name, name, case_sensitive)) return pos;
        }
    }
    const V* get(WStr name, bool case_sensitive) const noexcept {
        const uint32_t pos = find(name, case_sensitive);
        return pos == NONE ? nullptr : &entries_[pos].value;
    }
    V* get_mut(WStr name, bool case_sensitive) noexcept {
        const uint32_t pos = find(name, case_sensitive);
        return pos == NONE ? nullptr : &entries_[pos].value;
    }
    bool contains(WStr name, bool case_sensitive) const noexcept { return find(name, case_sensitive) != NONE; }

    // Replaces the value of an exactly equal key in place, or appends.
    // Returns the entry's position.
    uint32_t insert(AvmString name, V value) {
        const uint64_t hash = name_hash(name);
        const uint32_t pos = find_hashed(name, hash, true);
        if (pos != NONE) {
            note_change();
            entries_[pos].value = std::move(value);
            return pos;
        }
        return append(name, hash, std::move(value));
    }
    // Appends without looking for an equal key (the caller knows there is none).
    uint32_t append(AvmString name, uint64_t hash, V value) {
        if (name.len() == 9) note_resolve(name);
        note_change();
        if (dead_ >= 8 && dead_ > live_) squeeze();
        const uint32_t pos = static_cast<uint32_t>(entries_.size());
        entries_.push_back(Entry{name, hash, std::move(value), true});
        ++live_;
        if (!index_.empty()) {
            if ((entries_.size() + 1) * 2 > index_.size()) rebuild_index();
            else index_add(pos);
        } else if (entries_.size() > kIndexFrom) {
            rebuild_index();
        }
        return pos;
    }

    // Room for `n` more entries without growing (bulk appends).
    void reserve(size_t n) {
        entries_.reserve(entries_.size() + n);
        if (entries_.size() + n > kIndexFrom) {
            size_t cap = index_.empty() ? 16 : index_.size();
            while (cap < (entries_.size() + n + 1) * 2) cap *= 2;
            if (cap > index_.size()) {
                index_.assign(cap, NONE);
                for (uint32_t i = 0; i < entries_.size(); ++i)
                    if (entries_[i].live) index_add(i);
            }
        }
    }

    std::optional<V> remove(WStr name, bool case_sensitive) {
        const uint32_t pos = find(name, case_sensitive);
        if (pos == NONE) return std::nullopt;
        return remove_at(pos);
    }
    V remove_at(uint32_t pos) {
        note_change();
        Entry& e = entries_[pos];
        V out = std::move(e.value);
        e.value = V{};
        e.name = AvmString();
        e.live = false;
        --live_;
        ++dead_;
        if (live_ == 0) clear();
        return out;
    }
    // Drops the entries for which keep(name, value) is false.
    template <class F>
    void retain(F&& keep) {
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live && !keep(entries_[i].name, entries_[i].value)) remove_at(i);
    }
    void clear() noexcept {
        note_change();
        entries_.clear();
        index_.clear();
        live_ = 0;
        dead_ = 0;
    }

    // Calls f(name, value) for each live entry in insertion order.
    template <class F>
    void for_each(F&& f) const {
        for (const Entry& e : entries_)
            if (e.live) f(e.name, e.value);
    }

    void trace(pennon_gc::Tracer& t) const {
        for (const Entry& e : entries_)
            if (e.live) {
                t.visit(e.name);
                t.visit(e.value);
            }
    }

private:
    static constexpr size_t kIndexFrom = 8;

    struct Entry {
        AvmString name;
        uint64_t hash;
        V value;
        bool live;
    };

    void index_add(uint32_t pos) noexcept {
        const uint32_t mask = static_cast<uint32_t>(index_.size()) - 1;
        uint32_t slot = static_cast<uint32_t>(entries_[pos].hash) & mask;
        while (index_[slot] != NONE) slot = (slot + 1) & mask;
        index_[slot] = pos;
    }
    void rebuild_index() {
        size_t cap = 16;
        while (cap < (entries_.size() + 1) * 2) cap *= 2;
        index_.assign(cap, NONE);
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live) index_add(i);
    }
    void squeeze() {
        size_t out = 0;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live) {
                if (out != i) entries_[out] = std::move(entries_[i]);
                ++out;
            }
        entries_.resize(out);
        dead_ = 0;
        if (entries_.size() > kIndexFrom) rebuild_index();
        else index_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> index_;
    uint32_t live_ = 0;
    uint32_t dead_ = 0;
    mutable bool observed_ = false;
};

}  // namespace pennon_core::avm1
