/*
 * Keeps a list of weak references and an address index in step: an object must enter the index
 * before it joins the list, and both removal passes erase a dropped entry from the index too.
 * Changes to the list go through orphans_mut, so a walker's snapshot keeps the entries it began
 * with.
 */
#include "core/frame/orphans.hpp"

#include <algorithm>

namespace pennon_core {

OrphanManager::OrphanManager() : list_(std::make_shared<List>()) {}

bool OrphanManager::add(pennon_gc::GcErased object, OrphanKind kind) {
    if (!object) return false;
    if (!index_.insert(object.header()).second) {
        ++parent_epoch_;
        return false;
    }
    orphans_mut().push_back(
        OrphanEntry{pennon_gc::GcErased(object.header()).downcast_unchecked<OrphanTarget>().downgrade(), kind});
    return true;
}

OrphanManager::List& OrphanManager::orphans_mut() {
    if (list_.use_count() > 1) list_ = std::make_shared<List>(*list_);
    return *list_;
}

void OrphanManager::cleanup_dead_orphans(const pennon_gc::Mutation& mc, OrphanHooks& hooks) {
    List& list = orphans_mut();
    auto keep = [&](const OrphanEntry& e) {
        auto g = e.object.upgrade(mc);
        if (!g || hooks.has_parent(g.erase())) return false;
        return hooks.created_by_script(g.erase()) ||
               (e.kind == OrphanKind::MovieClip && hooks.kept_timeline_clip(g.erase()));
    };
    // Kept entries slide forward over dropped ones, so the survivors stay in their order.
    auto out = list.begin();
    for (auto& e : list) {
        if (keep(e)) {
            *out++ = e;
        } else {
            drop_from_index(e);
        }
    }
    list.erase(out, list.end());
}

std::size_t OrphanManager::forget_dead(const pennon_gc::Finalization& fc) {
    // Looks through the shared list first: with nothing dead, a list held by a snapshot need not
    // be copied.
    bool any = std::any_of(list_->begin(), list_->end(), [&](const OrphanEntry& e) { return fc.is_dead(e.object); });
    if (!any) return 0;
    List& list = orphans_mut();
    std::size_t n = 0;
    auto out = list.begin();
    for (auto& e : list) {
        if (fc.is_dead(e.object)) {
            drop_from_index(e);
            ++n;
        } else {
            *out++ = e;
        }
    }
    list.erase(out, list.end());
    return n;
}

}  // namespace pennon_core
