// Verdicts on the GPU's speed against the CPU's: is it known, slower, or
// measured slower on like work.
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

namespace {
// Stands for the GPU's time while the pending try has to wait, so it compares as slower than any
// finite CPU time.
constexpr float kVerdictInf = std::numeric_limits<float>::infinity();

// Both means exist and are not alike.
bool verdict_means_differ(const std::optional<double>& a, const std::optional<double>& b) {
    // A missing mean on either side counts as no difference.
    return a && b && !alike(*a, *b);
}
}  // namespace

// The figure lapses once it is more than 60 s old, or when the mean works of the two sides are
// more than a factor of two apart.
std::optional<float> Router::gpu_known(Instant now) const {
    if (!gpu_.measured_at || now - *gpu_.measured_at > std::chrono::seconds(60) || !gpu_.figure) return std::nullopt;
    if (verdict_means_differ(mean(doubles_of(cpu_.works)), mean(doubles_of(gpu_.works)))) return std::nullopt;
    return gpu_.figure;
}

std::pair<bool, std::optional<float>> Router::gpu_slower_ever() const {
    if (cpu_.times.empty()) return {false, gpu_.figure};
    auto sorted = floats_of(cpu_.times);
    sort_total(sorted);
    // The lower and upper middle times, equal for an odd count. For 10, 16, 20 and 30 ms, lo is 16
    // and m is 20.
    const float lo = sorted[(sorted.size() - 1) / 2];
    const float m = sorted[sorted.size() / 2];
    const float f = old_.escape ? 1.0f : 0.75f;
    bool differs = false;
    if (!old_.escape) {
        differs = memory_tight_ || verdict_means_differ(mean(doubles_of(cpu_.works)), mean(doubles_of(gpu_.works)));
    }
    const auto g = gpu_.figure;
    // With those times and f at 0.75, a GPU figure of 15.5 ms reaches the threshold of 15 but
    // stays under lo, so it is slower only if memory is tight or the works differ. At 16 ms it is
    // slower either way.
    return {g && *g >= f * m && (differs || lo <= *g), g};
}

// A ladder of rules in which the first that applies decides, so their order matters. True keeps
// frames off the GPU, and the second value is the GPU time that verdict rests on.
std::pair<bool, float> Router::gpu_slower(Instant now) const {
    const float f = old_.escape ? 1.0f : 0.75f;
    const auto cpu_mean = mean(doubles_of(cpu_.works));
    const auto gpu_mean = mean(doubles_of(gpu_.works));
    const auto m = median(floats_of(cpu_.times));
    // 1. An ended try keeps frames off the GPU for its stay.
    if (try_state_ == TryState::Ended && now < ended_until_) return {true, ended_ms_};
    // 2. The one try waits for the loads and 20 s into the run.
    if (try_state_ == TryState::Pending) {
        // Loads hold the try back for at most 60 s from loads_began; without that instant they
        // hold it for as long as they are in flight.
        if (around_.loads_in_flight != 0 &&
            (!around_.loads_began || now - *around_.loads_began < std::chrono::seconds(60))) {
            return {true, kVerdictInf};
        }
        if (!around_.first_frame || now - *around_.first_frame < std::chrono::seconds(20)) return {true, kVerdictInf};
    }
    // 3. No new try before its time, unless the work moved or the GPU would be quicker at this work.
    if (no_try_until_ && now < *no_try_until_) {
        // Returning here also guarantees that cpu_mean and m have values in the lines below.
        if (cpu_.works.empty()) return {true, no_try_ms_};
        // Unlike work lifts the wait at once. For like work, or with no GPU mean, the time
        // expected of the GPU must be below f times the CPU's median.
        if (!(gpu_mean && !alike(*gpu_mean, *cpu_mean))) {
            const auto at = gpu_ms_at(*cpu_mean);
            if (!(m && at && *at < f * *m)) return {true, no_try_ms_};
        }
    }
    // 4. The stay after a far slower GPU, scaled to the CPU's work.
    if (stay_record_until_ && now < *stay_record_until_) {
        float y = stay_record_ms_;
        bool skip = false;
        if (stay_record_work_ && cpu_mean) {
            if (alike(*cpu_mean, *stay_record_work_)) {
                // A GPU time of 40 ms recorded at a work of 2,000,000 becomes 60 ms when the CPU's
                // mean work is 3,000,000. Work that is not alike skips this rule.
                y = static_cast<float>(y * *cpu_mean / std::max(*stay_record_work_, 1.0));
            } else {
                skip = true;
            }
        }
        // With y at 60, a CPU median of 70 ms gives 52.5 and the stay holds; 90 ms gives 67.5 and
        // the later rules decide. Without a median the stay holds.
        if (!skip && (!m || 0.75f * *m <= y)) return {true, y};
    }
    // 5. Found slower while memory is tight.
    if (memory_tight_ && !fits_rule_ && return_mode_ == ReturnMode::Default && found_slower_) {
        // The finding is passed over once the GPU has looked quicker for 6 s, but only while
        // tries_again_ is at most 1.
        const bool quicker_lately =
            tries_again_ <= 1 && cpu_.gpu_quicker_since && now - *cpu_.gpu_quicker_since >= std::chrono::seconds(6);
        if (!quicker_lately) return {true, *found_slower_};
    }
    // 6. The GPU's own figure.
    const auto [ever, figure] = gpu_slower_ever();
    const float g = figure.value_or(0.0f);
    if (!ever) return {false, g};
    unsigned h = 0;
    // The return wait halves for each full 10 minutes since the switch, at most eight times. After
    // 25 minutes a wait of 80 s is 20 s; l never drops below 10 s, nor l2 below 60 s.
    if (switched_at_) h = static_cast<unsigned>(std::min(std::floor(router_seconds(*switched_at_, now) / 600.0), 8.0));
    const Duration l = std::max<Duration>(halved(return_wait_, h), std::chrono::seconds(10));
    const Duration l2 = std::max<Duration>(l, std::chrono::seconds(60));
    if (!gpu_.measured_at) return {false, g};
    const Duration age = now - *gpu_.measured_at;
    const std::uint32_t a = tried_again_back_;
    if (fits_policy()) {
        std::optional<float> g2;
        if (!cpu_.works.empty()) g2 = gpu_ms_at(*cpu_mean);
        if (!g2) g2 = gpu_.figure;
        // Here `holds` means a return to the GPU is still worth weighing: the CPU misses the
        // budget, is not at a quarter of the GPU's time or less, and fewer than two tries came
        // back.
        const bool holds = m && *m > budget_ms_ && (!g2 || *m > 0.25f * *g2) && !around_.gpu_hopeless && a < 2;
        if (!holds) return {true, g};
        // The age gets 10 s in advance, so a wait of 60 s is over at an age of 50 s.
        if (age + std::chrono::seconds(10) < l) return {true, g};
        if (!came_back_lately_ && age > l2) return {false, g};
        if (verdict_means_differ(cpu_mean, gpu_mean)) return {false, g};
        const auto at = cpu_mean ? gpu_ms_at(*cpu_mean) : std::nullopt;
        // Without an expected GPU time for the CPU's work the GPU stays judged slower.
        return {!(at && m && *at < f * *m), g};
    }
    if (a >= 2) return {true, g};
    const bool hopeless = m && gpu_.figure && *m <= 0.25f * *gpu_.figure;
    if (!came_back_lately_) {
        const bool fresh = age <= l2;
        // An old figure clears the GPU even if it was hopeless; a fresh hopeless one blocks it.
        // Fresh and not hopeless goes on to the wait below.
        if (hopeless || !fresh) return {fresh, g};
    } else if (hopeless) {
        return {true, g};
    }
    if (age + std::chrono::seconds(10) < l) return {true, g};
    if (cpu_.works.empty() || gpu_.works.empty()) return {true, g};
    // On like work the GPU's slow figure still applies; on unlike work it no longer says enough to
    // keep frames away.
    return {alike(*cpu_mean, *gpu_mean), g};
}

// Sets the GPU's recent median against a CPU time measured on comparable work within the last
// minute. n has to be at least 1, since the median of an empty list has no value.
std::optional<Router::MeasuredSlower> Router::gpu_measured_slower(std::size_t n, Instant now) const {
    if (memory_tight_ || old_.escape || gpu_.recent.size() < n || !cpu_.warm) return std::nullopt;
    const std::size_t l = gpu_.recent.size();
    // The newest l entries of a list.
    auto newest = [l](const auto& items) {
        const std::size_t take = std::min(l, items.size());
        return std::vector<double>(items.end() - static_cast<std::ptrdiff_t>(take), items.end());
    };
    const auto works = newest(gpu_.works.items());
    const auto gw = mean(works);
    std::optional<double> ov;
    if (auto od = newest(predicted_.overdraw.items()); !od.empty()) {
        std::sort(od.begin(), od.end());
        ov = od[od.size() / 2];
    }
    auto counts = [&](const CpuWarm& warm) {
        if (router_seconds(warm.at, now) >= 60.0) return false;  // at most 59 whole seconds old
        if (gw && !alike(warm.work, *gw)) return false;
        // Overdraw is compared only when both sides know it.
        return !(warm.overdraw_known && ov && !alike(warm.overdraw, *ov));
    };
    std::optional<CpuWarm> figure;
    if (counts(*cpu_.warm)) {
        figure = cpu_.warm;
    } else {
        // Walks back from the end of the history and takes the first entry that counts.
        for (auto it = cpu_.warm_history.items().rbegin(); it != cpu_.warm_history.items().rend(); ++it) {
            if (counts(*it)) {
                figure = *it;
                break;
            }
        }
    }
    if (!figure) return std::nullopt;
    // More work on the GPU raises the CPU's time, but less never lowers it: 20 ms at a work of
    // 2,000,000 counts as 30 ms at 3,000,000.
    const double scale = std::max(gw.value_or(0.0) / std::max(figure->work, 1.0), 1.0);
    const float c = static_cast<float>(scale * figure->ms);
    const float g = *median(floats_of(gpu_.recent));
    // With c at 30 ms and a budget of 16, g must exceed both 40 and 32 ms.
    if (c < 0.75f * g && g > 2.0f * budget_ms_) {
        return MeasuredSlower{g, c, static_cast<std::uint64_t>(router_seconds(figure->at, now))};
    }
    return std::nullopt;
}

}  // namespace pennon_render_software::hybrid
