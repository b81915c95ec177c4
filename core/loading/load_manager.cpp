/*
 * Keeps the records of running loads in a slot map and retires them once their final events are
 * out. Adding pops a slot from a free list threaded through the empty slots, or grows the vector;
 * removing bumps the version, so old handles stop matching. The two per-frame passes walk a copied
 * list of handles instead of the slots, which lets records go away around them. ActionScript 1/2
 * loads finish in one pass and ActionScript 3 loads in the other, while failed loads of either
 * kind are retired by the first.
 */
#include "core/loading/load_manager.hpp"

#include <limits>

#include "base/panic.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_loading {

// Climbs to the topmost ancestor, gathering names from the bottom up, then reverses them. For a
// target b inside a inside a level, root is the level and names is {a, b}. The root's own name is
// not in the list, so a target that is itself topmost has no names.
Avm1TargetPath Avm1TargetPath::of(const DisplayObject& target) {
    Avm1TargetPath path{target, {}};
    DisplayObject at = target;
    while (auto parent = at.base().parent) {
        // A child of the stage is a level: the walk ends there.
        if (parent->kind() == pennon_display::Kind::Stage) break;
        path.names.push_back(at.base().name);
        at = *parent;
    }
    path.root = at;
    std::reverse(path.names.begin(), path.names.end());
    return path;
}

// Visits the arena references the record holds; a new field that refers to an arena object has to
// be visited here as well, or the collector would not see it through this record.
void MovieLoader::trace(pennon_gc::Tracer& t) const {
    t.visit(target);
    if (target_path) {
        t.visit(target_path->root);
        t.visit(target_path->names);
    }
    if (const auto* a = std::get_if<Avm1LoaderData>(&vm_data)) {
        t.visit(a->caller);
        t.visit(a->broadcaster);
    } else if (const auto* b = std::get_if<Avm2LoaderData>(&vm_data)) {
        t.visit(b->context);
        t.visit(b->loader_info);
        t.visit(b->default_domain);
    }
    t.visit(movie);
}

// Slot 0 exists from the start but stays empty, so a default LoaderHandle matches no load. A free
// head equal to the slot count means the free list is empty.
LoadManager::LoadManager() : slots_(1), free_head_(1) {}

LoaderHandle LoadManager::add_loader(MovieLoader loader) {
    std::uint32_t index;
    // The vector grows only while the free list is empty, so the end mark stored in the last free
    // slot still equals the slot count when it is popped. With slots 1 and 2 in use the head is 3;
    // removing 1 stores 3 in it and makes the head 1, and the next add takes slot 1 and restores
    // 3.
    if (free_head_ < slots_.size()) {
        index = free_head_;
        free_head_ = slots_[index].next_free;
    } else {
        if (slots_.size() >= std::numeric_limits<std::uint32_t>::max()) pennon::panic("Loader slot map is full");
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
        free_head_ = static_cast<std::uint32_t>(slots_.size());
    }
    Slot& s = slots_[index];
    // Odd versions are occupied, even ones free: a reused slot never takes
    // back a version it had.
    s.version = s.version + 1;
    const LoaderHandle handle{index, s.version};
    loader.own_handle = handle;
    s.loader = std::move(loader);
    ++count_;
    return handle;
}

// Null for slot 0, an index out of range or a version that has moved on. The pointer leads into
// the vector, so it must not be kept across add_loader, which may reallocate.
MovieLoader* LoadManager::get(LoaderHandle h) {
    if (h.index == 0 || h.index >= slots_.size() || slots_[h.index].version != h.version) return nullptr;
    auto& l = slots_[h.index].loader;
    return l ? &*l : nullptr;
}

const MovieLoader* LoadManager::get(LoaderHandle h) const { return const_cast<LoadManager*>(this)->get(h); }

void LoadManager::remove(LoaderHandle h) {
    // A stale or repeated removal stops here; otherwise the slot would enter the free list twice
    // and be counted off twice.
    if (!get(h)) return;
    Slot& s = slots_[h.index];
    s.loader.reset();
    ++s.version;
    s.next_free = free_head_;
    free_head_ = h.index;
    --count_;
}

// A snapshot: loads added afterwards are not in it, and loads removed afterwards leave stale
// handles that get() turns into null.
std::vector<LoaderHandle> LoadManager::handles() const {
    std::vector<LoaderHandle> out;
    for (std::uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].loader) out.push_back({i, slots_[i].version});
    return out;
}

void LoadManager::movie_clip_on_load(pennon_core::UpdateContext& ctx) {
    auto list = handles();
    std::reverse(list.begin(), list.end());
    std::vector<LoaderHandle> retired;
    for (const auto& h : list) {
        MovieLoader* l = get(h);
        // Cannot be null here, because this loop only queues actions and removals wait until it is
        // done.
        if (!l) pennon::panic("valid key");
        switch (l->state) {
            case LoaderState::Waiting:
            case LoaderState::Parsing: break;
            case LoaderState::Loaded: {
                const auto* avm1 = std::get_if<Avm1LoaderData>(&l->vm_data);
                if (!avm1) break;  // retired by the ActionScript 3 exit frame
                if (avm1->broadcaster) {
                    // Listeners receive undefined if the target has no ActionScript 1/2 object.
                    pennon_core::ScriptValue target = pennon_core::Undefined{};
                    if (l->target.base().avm1_object) target = l->target.base().avm1_object;
                    ctx.root.actions.queue(
                        2, pennon_core::QueuedAction{
                               pennon_core::MethodAction{
                                   *avm1->broadcaster, "broadcastMessage", {std::string("onLoadInit"), target}},
                               avm1->caller.erase(), false, false});
                }
                retired.push_back(h);
                break;
            }
            case LoaderState::Failed: retired.push_back(h); break;
        }
    }
    // Retired highest slot first, so the lowest retired slot ends up at the head of the free list
    // and is reused first.
    for (const auto& h : retired) remove(h);
}

namespace {

// An initialised movie clip whose ActionScript 3 construction did not fail.
bool takes_load_events(const DisplayObject& o) {
    if (o.kind() != pennon_display::Kind::MovieClip) return false;
    const auto* d = pennon_timeline::clip_data(o);
    return d && d->has(pennon_timeline::clip_flag::INITIALIZED) &&
           !d->has(pennon_timeline::clip_flag::CONSTRUCTOR_FAILED);
}

}  // namespace

void LoadManager::run_exit_frame(pennon_core::UpdateContext& ctx) {
    // The root movie may not have come through a loader.
    if (auto root = pennon_display::root_clip_timeline(ctx); root && takes_load_events(*root)) {
        auto stage = pennon_display::stage_record(ctx);
        if (stage && stage->loader_info) ctx.avm2.fire_init_and_complete_events(ctx, *stage->loader_info);
    }
    // Loads that scripts add during this loop wait for the next call. One whose events are not all
    // out stays registered and is tried again then.
    for (const auto& h : handles()) {
        const MovieLoader* l = get(h);
        if (!l || !takes_load_events(l->target)) continue;
        const auto* avm2 = std::get_if<Avm2LoaderData>(&l->vm_data);
        if (!avm2) continue;
        // Scripts run here may add or remove loads: look the record up again after.
        if (ctx.avm2.fire_init_and_complete_events(ctx, avm2->loader_info)) remove(h);
    }
}

// Covers the records in occupied slots and the content of completions still waiting for the end of
// the frame, which their loader record need not refer to.
void LoadManager::trace(pennon_gc::Tracer& t) const {
    for (const auto& s : slots_)
        if (s.loader) s.loader->trace(t);
    for (const auto& f : finishing_) t.visit(f.content);
}

}  // namespace pennon_loading
