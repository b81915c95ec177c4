#pragma once
// Gradient ramps kept across frames: up to four encoded ramps per gradient,
// keyed by colour transform and SIMD level, within a process-wide byte budget.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "strata/common/paint.hpp"

namespace pennon_render_software::strata {

// The colour transform's eight 16-bit values and the SIMD level.
struct RampKey {
    std::array<std::int16_t, 8> transform{};
    std::uint8_t level = 0;
    friend bool operator==(const RampKey&, const RampKey&) = default;
};

class KeptRamps {
public:
    struct Entry {
        std::shared_ptr<const strata_common::GradientRamp> ramp;
        RampKey key;
        std::uint64_t bytes = 0;
    };
    static constexpr std::size_t MOST = 4;

    // The kept ramp under `key`, moved to the front; none on a miss.
    std::shared_ptr<const strata_common::GradientRamp> find(const RampKey& key);
    // Keeps a new ramp (see ramps.cpp); answers whether it was kept.
    bool keep(const std::shared_ptr<KeptRamps>& self, const RampKey& key,
              std::shared_ptr<const strata_common::GradientRamp> ramp);
    // Empties the list: (ramps dropped, bytes taken off the count).
    std::pair<std::size_t, std::uint64_t> release();
    std::size_t len() const;

    KeptRamps() = default;
    KeptRamps(const KeptRamps&) = delete;
    // Gives its bytes back to the count: a dropped gradient holds nothing.
    ~KeptRamps();

    // FRAMES when the gradient was last set as a paint.
    std::atomic<std::uint32_t> drawn{0};

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // most recently used first
};

// Sum of the bytes of every kept ramp.
extern std::atomic<std::uint64_t> KEPT_RAMP_BYTES;

// Bytes a ramp is charged: 40 per range, 4 per table entry, 128.
std::uint64_t ramp_bytes(const strata_common::GradientRamp& ramp);

// 8 MiB below 4.5 GiB of system memory, else (or unknown, 0) 16 MiB.
std::uint64_t ramp_budget(std::uint64_t system_memory);
// The budget in force: from the strip cache's figure of the machine's memory,
// unless one was set (0 goes back to that).
std::uint64_t ramp_budget();
void set_ramp_budget(std::uint64_t bytes);

// The registry of every KeptRamps that holds something (weak), walked by the sheds.
struct KeptRampsRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<KeptRamps>> list;
};
KeptRampsRegistry& kept_ramps();

// Lets the strip cache's sheds sweep the kept ramps (once per process).
void install_ramp_sweep();

// Lowers a byte counter, stopping at 0.
void lower_saturating(std::atomic<std::uint64_t>& counter, std::uint64_t by);

}  // namespace pennon_render_software::strata
