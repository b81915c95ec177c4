/*
 * Frees the renderer's refusable caches and reports how many bytes that gave back. ledger() reads
 * the byte counters, let_go() takes the difference of two ledgers around its releases, and
 * admission_shed() lets go of the shape cache and the scratch memory on top.
 * install_memory_hooks() has to run before the memory system can reach ledger() and
 * admission_shed() through its hooks.
 */
#include "render/software/backend/memory_shed.hpp"

#include <atomic>
#include <memory>
#include <vector>

#include "memory/memory_return.hpp"
#include "memory/refusal_window.hpp"
#include "memory/saturating.hpp"
#include "render/shape_keep.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "render/software/strip/ramps.hpp"
#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_render_software::refusal {

namespace {

constinit std::atomic<std::uint32_t> kOsShedCount{0};

std::uint64_t release_every_kept_ramp() {
    // The registry is copied under its lock and worked through after unlocking, so release()
    // doesn't run with it held. A list whose owner is gone fails to lock and is skipped.
    std::vector<std::weak_ptr<strata::KeptRamps>> list;
    {
        auto& reg = strata::kept_ramps();
        std::lock_guard lock(reg.mutex);
        list = reg.list;
    }
    std::uint64_t bytes = 0;
    for (const auto& weak : list) {
        if (auto ramps = weak.lock()) bytes += ramps->release().second;
    }
    return bytes;
}

}  // namespace

pennon_memory::refusal::LedgerFigures ledger() {
    pennon_memory::refusal::LedgerFigures f;
    f.kept_paths = strata::KEPT_PATH_BYTES.load(std::memory_order_relaxed);
    f.gradient_ramps = strata::KEPT_RAMP_BYTES.load(std::memory_order_relaxed);
    f.shape_strips = strip_cache::bytes();
    f.tinted_copies = tints::BYTES.load(std::memory_order_relaxed);
    return f;
}

LetGo let_go(bool undrawn) {
    const std::uint64_t before = ledger().total();
    // Asked once, so that the releases and the yield reported below follow the same answer even if
    // the stage changes meanwhile.
    const bool refusing = pennon_memory::refusal::stage() != pennon_memory::refusal::Stage::Off;
    LetGo out;
    if (refusing) {
        release_every_kept_ramp();
        out.kept_paths = strata::release_all_kept_paths().first;
    } else if (undrawn) {
        strata::release_undrawn_kept_ramps();
        out.kept_paths = strata::release_undrawn_kept_paths_counted().first;
    }
    strip_cache::release();
    tints::release();
    // Other threads may fill the caches meanwhile; the saturating difference then stops at 0
    // instead of wrapping, as with 100 before and 120 after.
    out.yielded = pennon_memory::saturating::sub(before, ledger().total());
    if (refusing) {
        pennon_memory::refusal::add_yield(out.yielded);
        strata::note_shed();
    }
    return out;
}

}  // namespace pennon_render_software::refusal

namespace pennon_render_software::memory_shed {

std::uint64_t admission_shed() {
    refusal::kOsShedCount.fetch_add(1);
    // Read before let_go() and the shape cache's release, which would leave little to count;
    // scratch::release() answers its own bytes instead.
    const std::uint64_t shapes = pennon_render::shape_cache::held();
    const std::uint64_t strips = strip_cache::bytes();
    const std::uint64_t tints_held = tints::BYTES.load(std::memory_order_relaxed);
    refusal::let_go(false);
    pennon_render::shape_cache::release();
    const std::uint64_t scratch_freed = scratch::release();
    pennon_memory::memory_return::give_back_shed("the memory admission's shed");
    namespace sat = pennon_memory::saturating;
    return sat::add(sat::add(sat::add(shapes, strips), tints_held), scratch_freed);
}

std::uint32_t os_sheds() noexcept { return refusal::kOsShedCount.load(); }

void install_memory_hooks() {
    pennon_memory::alloc_admission::set_shed_hook(admission_shed);
    pennon_memory::refusal::set_ledger([](pennon_memory::refusal::LedgerFigures& f) { f = refusal::ledger(); });
}

}  // namespace pennon_render_software::memory_shed
