// Gradient ramps kept across frames: the per-gradient lists, their process-wide
// byte count and budget, and the sweep that empties lists not drawn lately.
#include "render/software/strip/ramps.hpp"

#include <algorithm>

#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace pennon_render_software::strata {

std::atomic<std::uint64_t> KEPT_RAMP_BYTES{0};

namespace {

// A budget set by hand (tests); 0: the one the strip cache's memory figure gives.
std::atomic<std::uint64_t> BUDGET_SET{0};

// Adds `bytes` when the sum stays within the budget.
bool reserve(std::uint64_t bytes) {
    const std::uint64_t budget = ramp_budget();
    std::uint64_t cur = KEPT_RAMP_BYTES.load(std::memory_order_relaxed);
    for (;;) {
        // The first test keeps budget - cur from wrapping when the budget was lowered below the
        // present count; subtracting instead of adding keeps the sum from overflowing.
        if (cur > budget || bytes > budget - cur) return false;
        // A failed exchange loads the current count into cur, so the budget is tested again
        // against it.
        if (KEPT_RAMP_BYTES.compare_exchange_weak(cur, cur + bytes, std::memory_order_relaxed)) return true;
    }
}

}  // namespace

// A plain atomic subtraction could wrap below 0 to a huge count, after which reserve would refuse
// every ramp.
void lower_saturating(std::atomic<std::uint64_t>& counter, std::uint64_t by) {
    std::uint64_t cur = counter.load(std::memory_order_relaxed);
    while (!counter.compare_exchange_weak(cur, cur > by ? cur - by : 0, std::memory_order_relaxed)) {}
}

// Three ranges with a table of 256 entries are charged 120 + 1024 + 128 = 1272 bytes.
std::uint64_t ramp_bytes(const strata_common::GradientRamp& ramp) {
    return 40 * std::uint64_t{ramp.ranges.size()} + 4 * std::uint64_t{strata_common::gradient_lut_size(ramp.ranges)} +
           128;
}

std::uint64_t ramp_budget(std::uint64_t system_memory) {
    constexpr std::uint64_t FOUR_AND_A_HALF_GIB = 4'831'838'208;
    return system_memory != 0 && system_memory < FOUR_AND_A_HALF_GIB ? 8u << 20 : 16u << 20;
}

std::uint64_t ramp_budget() {
    const std::uint64_t set = BUDGET_SET.load(std::memory_order_relaxed);
    return set != 0 ? set : ramp_budget(strip_cache::system_memory());
}
// Takes effect at the next reservation; ramps already kept stay, even when they exceed the new
// budget.
void set_ramp_budget(std::uint64_t bytes) { BUDGET_SET.store(bytes, std::memory_order_relaxed); }

KeptRampsRegistry& kept_ramps() {
    // Never destroyed: band threads may still drop gradients while the process exits.
    static KeptRampsRegistry* registry = new KeptRampsRegistry;
    return *registry;
}

std::shared_ptr<const strata_common::GradientRamp> KeptRamps::find(const RampKey& key) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].key != key) continue;
        // Moves the hit to the front and keeps the others in order: with A B C D, a hit on C gives
        // C A B D. The caller's share keeps the ramp alive if it is evicted later.
        std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                    entries_.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return entries_.front().ramp;
    }
    return nullptr;
}

// `self` must own this very object, since the registry keeps a weak reference to it. The bytes are
// reserved before an old ramp is evicted, so the budget must have room for both for a moment.
bool KeptRamps::keep(const std::shared_ptr<KeptRamps>& self, const RampKey& key,
                     std::shared_ptr<const strata_common::GradientRamp> ramp) {
    const std::uint64_t bytes = ramp_bytes(*ramp);
    if (!reserve(bytes)) return false;
    bool was_empty = false;
    // Declared outside the locked block, so that an evicted ramp is freed after the mutex is
    // released.
    std::shared_ptr<const strata_common::GradientRamp> evicted;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (e.key == key) {
                // Another thread may have kept the same key since the caller's find missed; the
                // reservation is handed back.
                lower_saturating(KEPT_RAMP_BYTES, bytes);
                return false;
            }
        was_empty = entries_.empty();
        if (entries_.size() >= MOST) {
            lower_saturating(KEPT_RAMP_BYTES, entries_.back().bytes);
            evicted = std::move(entries_.back().ramp);
            entries_.pop_back();
        }
        entries_.insert(entries_.begin(), Entry{std::move(ramp), key, bytes});
    }
    // A list that held something is registered already. The registry's mutex is taken only after
    // the list's own is released, so the two are not held together.
    if (was_empty) {
        KeptRampsRegistry& reg = kept_ramps();
        std::lock_guard lock(reg.mutex);
        reg.list.push_back(self);
    }
    return true;
}

// The entries are swapped out under the lock and freed after it. Ramps still shared by a drawing
// live on but are no longer counted.
std::pair<std::size_t, std::uint64_t> KeptRamps::release() {
    std::vector<Entry> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(entries_);
    }
    std::uint64_t sum = 0;
    for (const Entry& e : taken) sum += e.bytes;
    lower_saturating(KEPT_RAMP_BYTES, sum);
    return {taken.size(), sum};
}

KeptRamps::~KeptRamps() {
    std::uint64_t sum = 0;
    for (const Entry& e : entries_) sum += e.bytes;
    lower_saturating(KEPT_RAMP_BYTES, sum);
}

std::size_t KeptRamps::len() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

namespace {

// Sweeps the registry: every list not drawn since `cutoff` is emptied and leaves it.
std::pair<std::uint64_t, std::uint64_t> sweep_ramps(std::uint32_t cutoff) {
    std::uint64_t count = 0, bytes = 0;
    std::vector<std::shared_ptr<KeptRamps>> released;
    {
        KeptRampsRegistry& reg = kept_ramps();
        std::lock_guard lock(reg.mutex);
        std::erase_if(reg.list, [&](const std::weak_ptr<KeptRamps>& w) {
            auto k = w.lock();
            if (!k) return true;
            // With a cutoff of 100, a list last drawn at 99 is released and one drawn at 100
            // stays. Lists already destroyed leave the registry too.
            if (k->drawn.load(std::memory_order_relaxed) >= cutoff) return false;
            released.push_back(std::move(k));
            return true;
        });
    }
    for (const auto& k : released) {
        // Runs after the registry's lock is gone, as release takes each list's own mutex.
        const auto [n, b] = k->release();
        count += n;
        bytes += b;
    }
    return {count, bytes};
}

}  // namespace

void install_ramp_sweep() {
    static const bool once = [] {
        set_ramp_sweep(&sweep_ramps);
        return true;
    }();
    (void)once;
}

}  // namespace pennon_render_software::strata
