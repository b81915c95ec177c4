#pragma once
// The orphan list: ActionScript 3 clips and loader displays that have no parent
// still live a timeline life, so every frame phase visits them too. Walkers
// iterate a snapshot (a second reference to the list); changes copy the list
// first while a snapshot shares it.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "gc/ephemeron.hpp"
#include "gc/gc.hpp"

namespace pennon_core {

// What the list holds a weak reference to; the display list knows the real type.
struct OrphanTarget {
    static constexpr bool gc_leaf = true;
};

enum class OrphanKind : std::uint8_t { MovieClip, LoaderDisplay };

struct OrphanEntry {
    pennon_gc::GcWeak<OrphanTarget> object;
    OrphanKind kind = OrphanKind::MovieClip;
    // The manager's parent epoch when a walk found the object with a parent:
    // it has one still while the epoch stays (a copy of the entry says the same).
    mutable std::uint64_t parented_at = 0;
    void trace(pennon_gc::Tracer& t) const { t.visit(object); }
};

// What the orphan rules read of a display object.
class OrphanHooks {
public:
    virtual ~OrphanHooks() = default;
    virtual bool has_parent(pennon_gc::GcErased object) = 0;
    // Made by an ActionScript 3 allocator (flag bit 4).
    virtual bool created_by_script(pennon_gc::GcErased object) = 0;
    // A movie clip with flag bit 6 whose ActionScript 3 construction has started.
    virtual bool kept_timeline_clip(pennon_gc::GcErased object) = 0;
};

class OrphanManager {
public:
    using List = std::vector<OrphanEntry>;

    OrphanManager();

    // An object lost its parent or was made without one: appended when the
    // membership index does not hold it yet (a listed one keeps its place and
    // steps the parent epoch). True when it was added.
    bool add(pennon_gc::GcErased object, OrphanKind kind);
    // The list for a walk; objects orphaned meanwhile wait for the next walk.
    std::shared_ptr<const List> snapshot() const { return list_; }
    // Mutable access, copying the list first when a snapshot shares it.
    List& orphans_mut();
    std::size_t size() const noexcept { return list_->size(); }
    bool contains(pennon_gc::GcErased object) const { return index_.count(object.header()) != 0; }

    // fn(GcErased, OrphanKind) for every valid orphan of a snapshot: alive and
    // without a parent. Nested gotos walk the list again and again while the
    // clips their constructors made and placed wait there for the clean-up:
    // one found with a parent is not looked at again until a listed object
    // loses its parent.
    template <class F>
    void for_each_valid(const pennon_gc::Mutation& mc, OrphanHooks& hooks, F&& fn) const {
        const auto list = snapshot();
        for (const OrphanEntry& e : *list) {
            if (e.parented_at == parent_epoch_) continue;
            auto g = e.object.upgrade(mc);
            if (!g) continue;
            if (hooks.has_parent(g.erase())) e.parented_at = parent_epoch_;
            else fn(g.erase(), e.kind);
        }
    }

    // A listed object may have lost its parent without joining the list
    // again (a button state let go).
    void note_parent_lost() noexcept { ++parent_epoch_; }

    // Keeps the valid orphans made by script and the kept timeline clips; the
    // rest leave the list and the index (and may enter again later).
    void cleanup_dead_orphans(const pennon_gc::Mutation& mc, OrphanHooks& hooks);

    // In the collector's finalisation window: entries whose object dies in this
    // cycle leave the list and the index at once, so that an object made later
    // at the same address is not refused entry.
    std::size_t forget_dead(const pennon_gc::Finalization& fc);

    void trace(pennon_gc::Tracer& t) const { t.visit(*list_); }

private:
    void drop_from_index(const OrphanEntry& e) { index_.erase(e.object.header()); }

    std::shared_ptr<List> list_;
    std::unordered_set<const void*, pennon_gc::AddressHash> index_;
    // Steps each time a listed object loses its parent (0 never: new entries hold it).
    std::uint64_t parent_epoch_ = 1;
};

}  // namespace pennon_core
