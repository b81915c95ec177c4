/*
 * Turns memory figures into a pair: bytes in use and the ceiling to weigh them against. With a
 * process limit, the in-use side is the measured usage plus a GPU part picked by mode and family.
 * With a limit of 0 both sides are estimates, and the ceiling comes from the GPU's size alone.
 */
#include "render/software/hybrid/memory/in_use.hpp"

#include <algorithm>
#include <variant>

#include "memory/memory_ceiling.hpp"
#include "memory/saturating.hpp"

namespace pennon_render_software::hybrid {

namespace sat = pennon_memory::saturating;

std::uint64_t ceiling_without_limit(std::optional<std::uint64_t> gpu_size) {
    std::uint64_t m = 4 * kGiB;
    if (gpu_size) m = *gpu_size < 512 * kMiB ? 3 * kGiB : *gpu_size;
    // The cut-off is where 39% of `m` reaches 2472 MiB, so `a` is the larger of those two. An
    // unknown size takes 4 GiB: `a` is 2472 MiB, `b` is 2048 - 600 = 1448 MiB, and 1448 MiB is
    // returned. At 8 GiB `b` is 3496 MiB and the 39%, about 3195 MiB, wins.
    const std::uint64_t a = m / 100 < 66'463'587 ? 2472 * kMiB : (m / 100) * 39;
    // Saturates at 0 for small values of `m`; the 768 MiB minimum below then takes over.
    const std::uint64_t b = sat::sub(m / 2, 600 * kMiB);
    return a < b ? a : std::max(b, 768 * kMiB);
}

std::optional<std::uint64_t> classified_unseen(const GpuMemory& gpu, pennon_platform::Instant now,
                                               std::optional<std::uint64_t>* measured) {
    namespace mc = pennon_memory::memory_ceiling;
    const auto m = mc::measure_gpu(mc::gpu_reading(), now, gpu.ours, 130, true, gpu.size.value_or(0));
    const auto* e = std::get_if<mc::Estimate>(&m);
    if (e == nullptr) return std::nullopt;
    if (measured != nullptr) *measured = e->factor;
    return e->bytes;
}

InUse memory_in_use_as(const MemoryFigures& f, const MemoryFamily& family, const GpuMemory& gpu, GpuPart part,
                       pennon_platform::Instant now) {
    const std::uint64_t added = family.kind == MemoryFamily::Added ? sat::mul(gpu.ours, family.percent) / 100 : 0;
    if (f.limit == 0) {
        // Without a limit the percentage applies whatever the family's kind, unlike `added`, and
        // `f.used` and `f.transient` aren't read.
        const std::uint64_t guess = sat::mul(gpu.ours, family.percent) / 100;
        return {sat::add(sat::add(sat::add(f.tint_bytes, f.bitmap_bytes), guess), 250 * kMiB),
                ceiling_without_limit(gpu.size)};
    }
    std::uint64_t gpu_part = 0;
    if (!f.gpu_in_used) {
        switch (part.mode) {
            case GpuPart::NotCounted:
            // Both modes still add the percentage share, which is 0 unless the kind is Added.
            case GpuPart::NoReading: gpu_part = added; break;
            case GpuPart::MeasureNow: {
                std::optional<std::uint64_t> unseen;
                if (family.kind == MemoryFamily::Apple) unseen = classified_unseen(gpu, now);
                // An Apple reading that isn't classified falls back to `added`, which is 0 for
                // that kind.
                gpu_part = unseen ? *unseen : added;
                break;
            }
            case GpuPart::Reading: gpu_part = part.reading_unseen; break;
        }
    }
    return {sat::add(sat::add(f.transient, f.used), gpu_part), f.limit};
}

}  // namespace pennon_render_software::hybrid
