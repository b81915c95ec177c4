/*
 * Gathers the process's memory counters into one record and picks the family that says how GPU
 * memory is priced. The rules then work from the record instead of the live counters, so a figure
 * can't change between two steps of one decision.
 */
#include "render/software/hybrid/memory/figures.hpp"

#include "memory/alloc_admission.hpp"
#include "memory/gpu_sides.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/bitmaps/tint.hpp"

namespace pennon_render_software::hybrid {

MemoryFigures MemoryFigures::read() {
    namespace mc = pennon_memory::memory_ceiling;
    namespace aa = pennon_memory::alloc_admission;
    MemoryFigures f;
    f.limit = mc::limit();
    f.used = mc::used();
    f.unseen = mc::unseen();
    f.transient = pennon_memory::memory_transient::transient();
    f.pending = aa::pending_now();
    f.gpu_in_used = mc::gpu_in_used();
    f.level = mc::level();
    f.rising = mc::rising();
    f.physically_short = mc::physically_short();
    f.moving_wall = mc::moving_wall();
    f.file = mc::file();
    f.hard_basis = aa::hard_basis();
    f.publishes = aa::publishes();
    f.stage = pennon_memory::refusal::stage();
    f.entry = pennon_memory::refusal::entry();
    f.failed_lately = aa::failed_lately();
    // Relaxed loads suffice for separate counts, but they don't order one count against another:
    // figures in a record may be moments apart.
    f.bitmap_bytes = BITMAP_BYTES.load(std::memory_order_relaxed);
    f.tint_bytes = tints::BYTES.load(std::memory_order_relaxed);
    f.system_memory = scratch::SYSTEM_MEMORY.load(std::memory_order_relaxed);
    f.short_holds = scratch::SHORT_HOLDS.load(std::memory_order_relaxed);
    f.joins = scratch::JOINS.load(std::memory_order_relaxed);
    return f;
}

MemoryFamily MemoryFamily::for_backend(bool metal) {
    if (metal) {
        // At 130%, a need of 200 MiB is priced at 260, unless a measured percent takes its place.
        return {
            "Apple: phys_footprint holds Metal's memory (IOAccelerator, XNU's graphics ledger), 1.0-1.3x as "
            "Mali's, the top taken",
            130, Apple};
    }
    // 100% adds nothing to the need; the ceiling test adds the driver's part for this kind.
    return {"a guess: the renderer's own count, the driver's part learned", 100, Learned};
}

}  // namespace pennon_render_software::hybrid
