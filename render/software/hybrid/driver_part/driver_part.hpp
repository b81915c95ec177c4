#pragma once
// What the GPU driver keeps for a GPU side beyond the renderer's own count,
// learned from the process's file-backed memory figure where the GPU shares
// the machine's memory and the family's percent is only a guess. Later starts
// of the GPU side are priced with it for three room joins.
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid::driver_part {

inline constexpr std::uint64_t kCap = 805'306'368;         // 768 MiB
inline constexpr std::uint64_t kFloorPrice = 503'316'480;  // 480 MiB

// A GPU side was counted in the process at least once.
bool side_seen() noexcept;
void set_side_seen() noexcept;

namespace testing {
void reset_side_seen() noexcept;
}

}  // namespace pennon_render_software::hybrid::driver_part

namespace pennon_render_software::hybrid {

class DriverPart {
public:
    struct Samples {
        std::size_t count = 0;
        pennon_platform::Duration span{};
    };
    struct Report {
        std::optional<std::uint64_t> baseline;
        std::optional<Samples> samples;
        std::uint64_t learned = 0;
        std::uint64_t file = 0;
    };
    struct Entry {
        std::uint64_t measured = 0;
        std::uint64_t priced = 0;
        std::uint32_t generation = 0;
        bool settled = false;
    };

    std::optional<Report> learn(std::uint64_t measured, std::uint64_t file, std::optional<Samples> samples);
    // What a start is priced with: the largest recent priced value, 480 MiB
    // when no entry is recent.
    std::uint64_t assumed() const;
    bool assumed_is_learned() const;
    // The largest recent measured value, none when no entry is recent.
    std::optional<std::uint64_t> recent_measured() const;
    bool has_recent() const { return recent_measured().has_value(); }

    // A room join ended.
    void end_join() { ++generation_; }
    std::uint32_t generation() const { return generation_; }

    // The per-frame follow-up: the count of GPU sides, a baseline while none
    // is counted, a sample while this backend's side is the only one. Needs a
    // ceiling and a file-backed figure for the last two.
    struct Moment {
        pennon_platform::Instant now;
        std::uint32_t gpu_sides = 0;
        bool own_side = false;
        bool join_open = false;
        std::uint64_t ours = 0;             // our GPU count
        std::optional<std::uint64_t> file;  // file-backed figure
        bool ceiling = false;
    };
    std::optional<Report> follow(const Moment& m);

    // The side's let-go could not measure: entries made since sampling began
    // are priced at least at what was measured and 480 MiB, not settled.
    void raise_unmeasured();

    const std::vector<Entry>& entries() const { return entries_; }
    std::optional<std::uint64_t> baseline() const { return baseline_; }
    bool baseline_settled() const { return baseline_settled_; }

private:
    bool recent(const Entry& e) const { return generation_ - e.generation <= 2 && e.generation <= generation_; }
    std::uint64_t seconds_since_change(pennon_platform::Instant now) const;

    std::optional<std::uint64_t> baseline_;
    bool baseline_settled_ = false;
    bool baseline_seen_ = false;
    std::optional<std::uint64_t> learned_;
    std::deque<std::pair<pennon_platform::Instant, std::uint64_t>> samples_;
    std::vector<Entry> entries_;
    std::optional<std::uint32_t> first_generation_;
    std::uint32_t generation_ = 0;
    bool sides_nonzero_ = false;
    std::optional<pennon_platform::Instant> sides_changed_at_;
};

// The report's line, for a family percent.
std::string driver_part_line(const DriverPart::Report& report, std::uint64_t ours, std::uint64_t percent);
// Logs the report when there is one.
void say_driver_part(const std::optional<DriverPart::Report>& report, std::uint64_t ours, std::uint64_t percent);

}  // namespace pennon_render_software::hybrid
