/*
 * Prices the GPU side and weighs that price against a memory line, giving a refusal when it
 * doesn't fit. A GPU with memory of its own is settled early from its device report; otherwise the
 * price is added to what the process uses and must fit under the ceiling, and for the Learned
 * family under a higher hard line too. Caches the CPU side could free count towards the spare
 * room, not towards the fit itself. Sums go through the saturating helpers so that a huge figure
 * can't wrap round to a small one.
 */
#include "render/software/hybrid/memory/ceiling_test.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/saturating.hpp"

namespace pennon_render_software::hybrid {

namespace {

namespace sat = pennon_memory::saturating;
constexpr std::string_view kCeilingTarget = "pennon_render_software::hybrid";
constexpr std::uint64_t kJoinRoom = 256 * kMiB;
constexpr std::uint64_t kLearnedCap = 768 * kMiB;

}  // namespace

CeilingAnswer ceiling_refuses(const MemoryFigures& f, const MemoryFamily& family, const GpuMemory& gpu,
                              const CeilingAsk& ask, pennon_platform::Instant now,
                              std::optional<pennon_platform::Instant>& measure_said_at) {
    CeilingAnswer answer;
    // A side that already exists is never refused here, whatever the figures.
    if (ask.side_exists) return answer;
    // 1. The need.
    const std::uint64_t need =
        sat::add(sat::add(f.bitmap_bytes, f.tint_bytes), sat::mul(36, sat::mul(ask.width, ask.height)));
    // 2. A GPU with memory of its own answers against its budget.
    if (!ask.memory_is_ram) {
        // Without a device report there is nothing to weigh, and the side is admitted.
        if (!ask.device_report) return answer;
        const auto& r = *ask.device_report;
        const std::uint64_t line = sat::mul(r.budget, 85) / 100;
        // The extra 64 MiB after a refusal keeps the answer from flipping. With a budget of 1000
        // MiB the line is 850: usage 700 and need 120 pass at first, but after a refusal they make
        // 884 and fail.
        if (sat::add(sat::add(r.usage, need), ask.gpu_refused ? 64 * kMiB : 0) > line) {
            answer.refusal = CeilingRefusal{r.usage, need, line, 0};
        }
        return answer;
    }
    // 3. The GPU's memory is RAM: the reading and its percent.
    std::optional<std::uint64_t> measured;
    std::optional<std::uint64_t> unseen;
    pennon_memory::memory_ceiling::GpuReading reading;
    if (family.kind == MemoryFamily::Apple) {
        reading = pennon_memory::memory_ceiling::gpu_reading();
        unseen = classified_unseen(gpu, now, &measured);
    }
    // A percent that classified_unseen put in `measured` replaces the family's own.
    const std::uint64_t p = measured ? *measured : family.said_percent();
    // 4. The reserve.
    const std::uint64_t reserve =
        f.short_holds == 0 && f.joins == 0 && f.system_memory >= 4'831'838'208 ? 36 * kMiB : 0;
    // 5. The price.
    const std::uint64_t base = sat::mul(need, p) / 100;
    const bool driver_rule = family.kind == MemoryFamily::Learned;
    answer.driver_rule = driver_rule;
    std::uint64_t price = sat::add(base, reserve);
    std::uint64_t driver_price = 0;
    // The driver's part is added to the need, not to the percent price, and the larger sum wins.
    // At 100%, a need of 200 MiB with 300 learned costs 500 before the reserve; with nothing
    // learned it stays 200 here, while driver_price still adds the assumed part.
    if (driver_rule && ask.driver_learned) {
        price = sat::add(std::max(base, sat::add(need, std::min(*ask.driver_learned, kLearnedCap))), reserve);
    }
    if (driver_rule) driver_price = sat::add(std::max(base, sat::add(need, ask.driver_assumed)), reserve);
    // 6. In use and the ceiling.
    const GpuPart part = unseen ? GpuPart{GpuPart::Reading, *unseen} : GpuPart{GpuPart::NoReading, 0};
    const InUse seen = memory_in_use_as(f, family, gpu, part, now);
    const std::uint64_t in_use = sat::add(f.pending, seen.in_use);
    const std::uint64_t ceiling = seen.ceiling;
    const std::uint64_t hard = sat::add(ceiling, f.hard_basis / 2);
    // Half of the basis is the hard line's distance above the ceiling; when that is 0, the hard
    // test is left out.
    const bool hard_weighed = driver_rule && f.hard_basis / 2 > 0;
    // 7. The room of the next join.
    const std::uint64_t join = ask.price_join_reserve ? std::max(gpu.size ? *gpu.size / 32 : 0, 128 * kMiB)
                                                      : (ask.gpu_refused ? 64 * kMiB : 0);

    // 10. The CPU side's holders, walked at most once.
    std::optional<std::uint64_t> walked;
    const bool holders_count = (ask.memory_class_tight || f.level > 0) && !ask.self_check_running;
    auto released_for = [&](std::uint64_t cost, std::uint64_t line, std::uint64_t room) -> std::uint64_t {
        // Freed caches can't rescue a cost that passes the line as things stand, so the walk is
        // skipped then. The first walk's result is kept for the later calls.
        if (sat::add(sat::add(cost, room), in_use) > line || !holders_count) return 0;
        if (!walked) walked = ask.cache_bytes ? ask.cache_bytes() : 0;
        return *walked;
    };

    // 8. The quick pass.
    const bool quick = sat::add(sat::add(sat::add(in_use, price), join), kJoinRoom) <= ceiling &&
                       (!hard_weighed || sat::add(sat::add(in_use, driver_price), 320 * kMiB) <= hard);
    std::uint64_t released = 0;
    bool fits = quick;
    bool ceiling_alone = quick;
    if (!quick) {
        // 9. Counting what the CPU side would let go.
        released = released_for(price, ceiling, join);
        // Two conditions: the price fits with nothing freed, and 256 MiB stay spare once the
        // caches go. With a ceiling of 2000 MiB, 1600 in use, a price of 200 and no join, 1800
        // fits but 2056 doesn't; freeing 100 brings it to 1956, which passes.
        ceiling_alone = sat::add(sat::add(in_use, price), join) <= ceiling &&
                        sat::add(sat::add(sat::add(sat::sub(in_use, released), price), join), kJoinRoom) <= ceiling;
        fits = ceiling_alone;
        if (fits && hard_weighed) {
            const std::uint64_t released2 = released_for(driver_price, hard, 64 * kMiB);
            // The same pair of conditions at the hard line, with the driver price and a fixed join
            // of 64 MiB; 320 is that join plus the 256 spare.
            fits = sat::add(sat::add(in_use, driver_price), 64 * kMiB) <= hard &&
                   sat::add(sat::add(sat::sub(in_use, released2), driver_price), 320 * kMiB) <= hard;
        }
    }
    // 11. The driver's note.
    if (driver_rule) {
        const std::uint64_t plain = sat::add(base, reserve);
        // A note is given when the side was refused though the percent price alone would have
        // passed, which leaves the driver's part as the cause.
        if (!(sat::add(sat::add(in_use, plain), join) > ceiling || fits)) {
            const std::uint64_t released3 = released_for(plain, ceiling, join);
            if (sat::add(sat::add(sat::add(sat::sub(in_use, released3), plain), join), kJoinRoom) <= ceiling) {
                answer.driver_note = ceiling_alone ? "against the hard line for data the game needs" : "at the ceiling";
            }
        }
    }
    // 13. The system's figure against the family's guess.
    if (family.kind == MemoryFamily::Apple && unseen && reading.taken_at != measure_said_at) {
        // This comparison feeds the log and leaves the answer alone.
        const InUse guess_seen = memory_in_use_as(f, family, gpu, GpuPart{}, now);
        const std::uint64_t in_use2 = sat::add(f.pending, guess_seen.in_use);
        const std::uint64_t price2 = sat::add(sat::mul(need, family.percent) / 100, reserve);
        const bool sys_fits = sat::add(sat::add(sat::add(in_use, price), join), kJoinRoom) <= ceiling;
        const bool guess_fits = sat::add(sat::add(sat::add(in_use2, price2), join), kJoinRoom) <= ceiling;
        if (sys_fits != guess_fits) {
            PENNON_INFO(kCeilingTarget,
                        "GPU memory measured: the GPU side {} with the system's figure ({} MB in use, up to {} MB for "
                        "it), where the family's {}% guess ({} MB, {} MB) would {} it; ceiling {} MB (KX-154)",
                        sys_fits ? "fits" : "doesn't fit", in_use >> 20, price >> 20, family.percent, in_use2 >> 20,
                        price2 >> 20, guess_fits ? "admit" : "refuse", ceiling >> 20);
            // Set after logging, so one reading is logged once; a reading on which both figures
            // agree is compared again at the next call.
            measure_said_at = reading.taken_at;
        }
    }
    if (!fits) answer.refusal = CeilingRefusal{in_use, price, ceiling, released};
    return answer;
}

}  // namespace pennon_render_software::hybrid
