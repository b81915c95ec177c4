#include "memory/script_growth.hpp"

#include <algorithm>
#include <atomic>

#include "memory/alloc_admission.hpp"
#include "memory/fixed_ceiling.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_log.hpp"
#include "memory/saturating.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_memory {

namespace {

void say_past(std::uint64_t used, std::uint64_t growth, std::uint64_t limit, std::string_view what) {
    static std::atomic<bool> told{false};
    if (told.exchange(true)) return;
    memory_log::say(memory_log::Level::Warn, "pennon_memory::script_growth",
                    "{} grew by {} MB in the runs since a reading of {} MB, past the memory ceiling of {} MB", what,
                    growth >> 20, used >> 20, limit >> 20);
}

}  // namespace

bool ScriptGrowth::begin(std::uint64_t counted) noexcept {
    // Without published readings (no host weighs the use) each run is its own.
    const std::uint64_t publication = alloc_admission::publishes();
    if (publication != 0 && publication == publication_) return true;
    publication_ = publication;
    start_ = counted;
    footprint_start_.reset();
    read_ = false;
    weighed_ = 0;
    return false;
}

bool ScriptGrowth::admits(std::uint64_t counted, std::string_view what) {
    std::uint64_t growth = counted > start_ ? counted - start_ : 0;
    if (const auto footprint = pennon_platform::process_footprint()) {
        // The first reading takes the growth so far as the arena's: reading at
        // every run's start would cost each short handler a system call.
        if (!read_) footprint_start_ = *footprint - std::min(*footprint, growth);
        else if (footprint_start_ && *footprint > *footprint_start_)
            growth = std::max(growth, *footprint - *footprint_start_);
    }
    // A reading published while the run goes on already holds part of its
    // growth: the run is weighed on the reading it began with.
    if (!read_) used_first_ = memory_ceiling::used();
    read_ = true;
    const std::uint64_t step = growth > weighed_ ? growth - weighed_ : 0;
    weighed_ = std::max(weighed_, growth);
    const std::uint64_t limit = memory_ceiling::ceiling_or_default();
    // The next drawing's working memory comes on top of what the run keeps.
    if (saturating::add(used_first_ + weighed_, memory_ceiling::drawing_work()) > limit) {
        say_past(used_first_, weighed_, limit, what);
        return false;
    }
    return step == 0 || alloc_admission::admits_weighed(step, alloc_admission::Kind::Needed, what);
}

bool collection_due(double made, double held, double outside, double floor) noexcept {
    const std::uint64_t ceiling = memory_ceiling::ceiling_or_default();
    const double room = ceiling ? static_cast<double>(ceiling) / 8 : held;
    return made >= std::max(floor, std::min(held - made - outside / 2, room));
}

bool admits_script_block(std::uint64_t bytes, std::string_view what) {
    // The footprint now, not the reading and what was admitted since: the
    // run's steps are admitted as it grows, and the block is one of them.
    std::uint64_t in_use = memory_ceiling::used();
    if (const auto footprint = pennon_platform::process_footprint()) in_use = std::max(in_use, *footprint);
    const std::uint64_t limit = memory_ceiling::ceiling_or_default();
    if (saturating::add(in_use + bytes, memory_ceiling::drawing_work()) <= limit) return true;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        memory_log::say(memory_log::Level::Warn, "pennon_memory::script_growth",
                        "{} MB for {} refused: {} MB in use of the memory ceiling of {} MB", bytes >> 20, what,
                        in_use >> 20, limit >> 20);
    return false;
}

}  // namespace pennon_memory
