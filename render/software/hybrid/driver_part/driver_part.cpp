/*
 * Estimates the memory the GPU driver holds beside the program's own count, from the file-backed
 * total. follow takes one moment at a time: with no GPU side it reads a baseline, and with this
 * backend's side as the only one it takes samples, whose 90th percentile learn files under the
 * current generation. assumed then prices the driver's part from the recent entries, or at the
 * floor price when there are none. The side-seen flag is shared by the whole process, while
 * baseline, samples and entries belong to one DriverPart.
 */
#include "render/software/hybrid/driver_part/driver_part.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/saturating.hpp"

namespace pennon_render_software::hybrid::driver_part {

namespace {
constinit std::atomic<bool> kSideSeenFlag{false};
}

bool side_seen() noexcept { return kSideSeenFlag.load(); }
void set_side_seen() noexcept { kSideSeenFlag.store(true); }
void testing::reset_side_seen() noexcept { kSideSeenFlag.store(false); }

}  // namespace pennon_render_software::hybrid::driver_part

namespace pennon_render_software::hybrid {

namespace {
namespace sat = pennon_memory::saturating;
using driver_part::kCap;
using driver_part::kFloorPrice;
constexpr std::uint64_t kReportStep = std::uint64_t{32} << 20;
}  // namespace

std::optional<DriverPart::Report> DriverPart::learn(std::uint64_t measured, std::uint64_t file,
                                                    std::optional<Samples> samples) {
    const bool settled = baseline_settled_ && baseline_.has_value();
    // Without a settled baseline the measurement may be too low, so it can raise the price above
    // the floor but not bring it below.
    const std::uint64_t priced = settled || measured > kFloorPrice ? measured : kFloorPrice;
    if (!entries_.empty() && entries_.back().generation == generation_) {
        Entry& e = entries_.back();
        e.measured = std::max(e.measured, measured);
        // The flag follows the reading that sets the price: a higher price brings its own flag,
        // and an equal one can only turn it on.
        if (priced > e.priced || (priced == e.priced && settled)) e.settled = settled;
        e.priced = std::max(e.priced, priced);
    } else {
        entries_.push_back({measured, priced, generation_, settled});
        if (entries_.size() > 4) entries_.erase(entries_.begin());
    }
    const std::uint64_t h = recent_measured().value_or(0);
    if (learned_) {
        // learned_ moves only when a report is made, so slow drift adds up: after a report at 100
        // MB, 120 MB stays quiet and 135 MB is reported.
        const std::uint64_t apart = h > *learned_ ? h - *learned_ : *learned_ - h;
        if (apart < kReportStep) return std::nullopt;
    }
    learned_ = h;
    return Report{baseline_, samples, h, file};
}

std::optional<std::uint64_t> DriverPart::recent_measured() const {
    std::optional<std::uint64_t> most;
    for (const auto& e : entries_) {
        if (recent(e)) most = std::max(most.value_or(0), std::min(e.measured, kCap));
    }
    return most;
}

std::uint64_t DriverPart::assumed() const {
    std::optional<std::uint64_t> most;
    for (const auto& e : entries_) {
        if (recent(e)) most = std::max(most.value_or(0), std::min(e.priced, kCap));
    }
    return most.value_or(kFloorPrice);
}

bool DriverPart::assumed_is_learned() const {
    const std::uint64_t a = assumed();
    // True only when a settled entry carries the very price that assumed answers; an unsettled
    // entry with a higher price makes it false.
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return recent(e) && e.settled && std::min(e.priced, kCap) == a; });
}

std::uint64_t DriverPart::seconds_since_change(pennon_platform::Instant now) const {
    // With no change of sides yet, the largest value passes every wait; a clock that went back
    // gives 0 and passes none.
    if (!sides_changed_at_) return UINT64_MAX;
    if (now < *sides_changed_at_) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(now - *sides_changed_at_).count());
}

std::optional<DriverPart::Report> DriverPart::follow(const Moment& m) {
    // 1. The count of GPU sides went between zero and non-zero.
    const bool nonzero = m.gpu_sides > 0;
    // baseline_ itself survives the change, since samples taken with a side held subtract it.
    // Clearing baseline_seen_ makes the next reading without a side replace the value instead of
    // only lowering it.
    if (nonzero != sides_nonzero_) {
        sides_nonzero_ = nonzero;
        sides_changed_at_ = m.now;
        samples_.clear();
        first_generation_.reset();
        baseline_seen_ = false;
    }
    if (nonzero) driver_part::set_side_seen();
    // Comes after the bookkeeping above, so a change of sides is noted even at a moment that has
    // no figures.
    if (!m.ceiling || !m.file) return std::nullopt;
    const std::uint64_t secs = seconds_since_change(m.now);
    // 2. The baseline, with no GPU side anywhere.
    if (m.gpu_sides == 0 && (!driver_part::side_seen() || secs >= 4)) {
        const std::uint64_t candidate = sat::sub(*m.file, m.ours);
        if (baseline_ && baseline_seen_) {
            // While no side is held the lowest reading wins, so a passing peak in file-backed
            // memory doesn't stay in the baseline.
            baseline_ = std::min(*baseline_, candidate);
            if (secs < 4) baseline_settled_ = false;
        } else {
            baseline_ = candidate;
            baseline_settled_ = secs >= 4;
        }
        baseline_seen_ = true;
        return std::nullopt;
    }
    // 3. A sample, with this backend's side the only one.
    if (m.gpu_sides != 1 || !m.own_side || m.join_open || secs < 2) return std::nullopt;
    // With samples at least 250 ms apart, a full window of 128 spans at least 31.75 s.
    if (!samples_.empty() && m.now - samples_.back().first < std::chrono::milliseconds(250)) return std::nullopt;
    // With 900 MB file-backed, 300 MB of our own and a baseline of 200 MB, the driver's part is
    // 400 MB, subject to the cap. With no baseline, nothing is taken off for it.
    const std::uint64_t measured = std::min(sat::sub(sat::sub(*m.file, m.ours), baseline_.value_or(0)), kCap);
    if (samples_.size() == 128) samples_.pop_front();
    if (!first_generation_) first_generation_ = generation_;
    samples_.emplace_back(m.now, measured);
    std::vector<std::uint64_t> sorted;
    sorted.reserve(samples_.size());
    for (const auto& s : samples_) sorted.push_back(s.second);
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // For 128 samples the index is 115, which leaves the 12 highest readings out. With one sample
    // it is that sample.
    const std::size_t at = std::min(static_cast<std::size_t>(0.9 * static_cast<double>(n)), n - 1);
    return learn(sorted[at], *m.file, Samples{n, m.now - samples_.front().first});
}

void DriverPart::raise_unmeasured() {
    if (!first_generation_) return;
    const std::uint32_t first = *first_generation_;
    // Makes a second call do nothing until another sample has been taken.
    first_generation_.reset();
    for (auto& e : entries_) {
        // Entries of generations later than the one where sampling began go back to at least the
        // floor price and no longer count as settled.
        if (e.generation > first) {
            e.priced = std::max({e.priced, e.measured, kFloorPrice});
            e.settled = false;
        }
    }
}

std::string driver_part_line(const DriverPart::Report& r, std::uint64_t ours, std::uint64_t percent) {
    std::string how;
    if (!r.samples) {
        how = "at the side's let-go";
    } else if (r.samples->count == 1) {
        how = "held high: the first sample after the side was settled";
    } else {
        // The 90 is only text here and has to agree with the 0.9 that follow uses to pick the
        // sample.
        how = fmt::format("held high: the {}th percentile of {} samples over {} s with the side held", 90,
                          r.samples->count, std::chrono::duration<double>(r.samples->span).count());
    }
    const std::string base = r.baseline ? fmt::format("{} MB of it with no GPU side", *r.baseline >> 20)
                                        : std::string("no baseline read yet, so all of it but our count");
    return fmt::format(
        "GPU driver's own memory learned ({}): {} MB beside our GPU count of {} MB (file-backed {} MB, {}); the GPU "
        "side's start is priced at its need plus this where that's more than {}% of it, for {} room joins (KX-183)",
        how, r.learned >> 20, ours >> 20, r.file >> 20, base, percent, 3);
}

void say_driver_part(const std::optional<DriverPart::Report>& report, std::uint64_t ours, std::uint64_t percent) {
    if (report) PENNON_INFO("pennon_render_software::hybrid", "{}", driver_part_line(*report, ours, percent));
}

}  // namespace pennon_render_software::hybrid
