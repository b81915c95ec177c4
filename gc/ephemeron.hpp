#pragma once
// EphemeronTable<K, V>: a table keyed by the identity of arena objects whose
// entries keep their value alive exactly as long as their key lives. The table
// holds its keys weakly; values are not traced with the table but marked in the
// finalisation window by settle(), for every entry whose key is marked. Dead
// entries are removed there too (remove_dead). A cycle that traced a table may
// not begin sweeping until a finalisation has run after the last new mark.
//
// Typical finalisation hook:
//     arena.set_finalizer([](Finalization& fc, Root& root) {
//         if (root.table.settle(fc)) return;   // marking resumes
//         root.table.remove_dead(fc);
//     });
#include "gc/gc.hpp"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pennon_gc {

struct AddressHash {
    std::size_t operator()(const void* p) const noexcept { return static_cast<std::size_t>(fnv1a_address(p)); }
};

template <class K, class V>
class EphemeronTable {
    static_assert(Traceable<V>, "ephemeron values must be traceable");

public:
    struct Entry {
        GcWeak<K> key;
        V value;
    };

    // The value stored for this key object, or null. Compares addresses only.
    const V* get(Gc<K> key) const {
        auto it = map_.find(key.get());
        return it == map_.end() ? nullptr : &it->second.value;
    }
    // Mutable access; the value may then be given new handles.
    V* get_mut(Mutation& mc, Gc<K> key) {
        auto it = map_.find(key.get());
        if (it == map_.end()) return nullptr;
        mc.core().note_ephemeron_traced();
        mc.core().unsettle();
        return &it->second.value;
    }
    bool contains(Gc<K> key) const { return map_.count(key.get()) != 0; }

    // Inserts or replaces; true when the key was new.
    bool insert(Mutation& mc, Gc<K> key, V value) {
        // The table may have been traced already in this cycle: the key's header
        // must stay reserved, and the value must be settled again.
        mc.core().weak_barrier(key.header());
        mc.core().note_ephemeron_traced();
        mc.core().unsettle();
        auto [it, fresh] = map_.insert_or_assign(key.get(), Entry{key.downgrade(), std::move(value)});
        return fresh;
    }
    bool remove(Gc<K> key) { return map_.erase(key.get()) != 0; }
    std::size_t size() const noexcept { return map_.size(); }
    bool empty() const noexcept { return map_.empty(); }

    // fn(const GcWeak<K>&, const V&) for every entry, dead ones included.
    template <class F>
    void for_each(F&& fn) const {
        for (const auto& [addr, e] : map_) fn(e.key, e.value);
    }

    // Finalisation: marks the value of every entry whose key is marked. True
    // when that marked anything new (marking must resume before sweeping).
    bool settle(Finalization& fc) const {
        const auto before = fc.marked_count();
        for (const auto& [addr, e] : map_) {
            if (fc.is_marked(e.key)) fc.mark_value(e.value);
        }
        return fc.marked_count() != before;
    }
    bool has_dead(const Finalization& fc) const {
        for (const auto& [addr, e] : map_) {
            if (fc.is_dead(e.key)) return true;
        }
        return false;
    }
    // Removes the entries whose key is dead, handing each to on_removed(Entry&&)
    // first. Gives the number removed.
    template <class F>
    std::size_t remove_dead(Finalization& fc, F&& on_removed) {
        std::size_t n = 0;
        for (auto it = map_.begin(); it != map_.end();) {
            if (fc.is_dead(it->second.key)) {
                Entry e = std::move(it->second);
                it = map_.erase(it);
                on_removed(std::move(e));
                ++n;
            } else {
                ++it;
            }
        }
        return n;
    }
    std::size_t remove_dead(Finalization& fc) {
        return remove_dead(fc, [](Entry&&) {});
    }

    // Keys only, weakly; values are settled in the finalisation window.
    void trace(Tracer& tracer) const {
        if (!map_.empty()) tracer.note_ephemeron_table();
        for (const auto& [addr, e] : map_) tracer.visit(e.key);
    }

private:
    std::unordered_map<const void*, Entry, AddressHash> map_;
};

}  // namespace pennon_gc
