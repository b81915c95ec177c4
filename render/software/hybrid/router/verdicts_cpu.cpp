// Verdicts on the CPU's side of the comparison: is it getting slow, is a
// verified try of the GPU due, do the CPU's figures from before a try hold.
#include <algorithm>
#include <cmath>

#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/router/router_time.hpp"
#include "render/software/hybrid/router/work_figures.hpp"

namespace pennon_render_software::hybrid {

// Any one sign of slowness below is enough, but the answer is still false while gpu_slower keeps
// frames off the GPU.
bool Router::getting_slow(Instant now) const {
    if (side_ == Side::Gpu) return false;
    const auto& t = cpu_.times.items();
    const float two = 2.0f * budget_ms_;
    bool slow = false;
    if (t.size() >= 2) {
        const float a = t[t.size() - 2];
        const float b = t.back();
        // Two slow frames count as a pair only if they are within a factor of two. On a budget of
        // 16 ms, 40 and 50 do, while 33 and 90 do not, since half of 90 is 45.
        if (a > two && b > two && std::min(a, b) >= 0.5f * std::max(a, b)) slow = true;
    }
    // A single slow frame suffices here, so the pair test above only decides when old_.escape is
    // set.
    if (!old_.escape && !t.empty() && t.back() > two) slow = true;
    if (slow_streak_ != 0) slow = true;
    // Three misses in a window of six count, three in seven do not.
    if (window_missed_ >= 3 && 2 * window_missed_ >= window_frames_) slow = true;
    return slow && !gpu_slower(now).first;
}

// Gives the CPU's median time when a measured try is due and nothing otherwise; each test below
// can veto it.
std::optional<float> Router::measure_due(Instant now) const {
    if (pin_ != Route::Auto || side_ == Side::Gpu || fits_policy() || memory_tight_ || old_.return_) {
        return std::nullopt;
    }
    if (cpu_.skip_back != 0 || stretch_.since || around_.loads_in_flight != 0 || cpu_.times.size() < 4) {
        return std::nullopt;
    }
    if (verified_next_ && now < *verified_next_) return std::nullopt;
    if (switched_at_ && now - *switched_at_ < std::chrono::seconds(60)) return std::nullopt;
    // A GPU figure that is still known makes measuring needless, and a verdict of slower forbids
    // it.
    if (gpu_known(now) || gpu_slower(now).first) return std::nullopt;
    // After two or more returns counted in verified_back_, work like that of the verified try is
    // not tried again.
    if (auto m = mean(doubles_of(cpu_.works));
        m && verified_work_ && verified_back_ >= 2 && alike(*m, *verified_work_)) {
        return std::nullopt;
    }
    // The check for four times above guarantees a median.
    const auto m = median(floats_of(cpu_.times));
    // Whole seconds are cut off, so an in-between instant 1.9 s old still passes and one 2 s old
    // does not.
    if (!around_.in_between_at || now < *around_.in_between_at || whole_seconds(now - *around_.in_between_at) >= 2) {
        return std::nullopt;
    }
    if (!around_.refresh_ms || !(*around_.refresh_ms < *m)) return std::nullopt;
    return m;
}

// Needs a GPU figure above four times the budget and above what is predicted for the CPU, if
// anything is. Even then the try is not hopeless while the CPU's figures from before it still
// hold.
bool Router::hopeless_try_open(Instant now) const {
    if (side_ != Side::Gpu || memory_tight_ || old_.escape) return false;
    if (auto gw = mean(doubles_of(gpu_.works)); gw && work_sent_ && alike(*gw, *work_sent_)) return false;
    if (!gpu_.figure || *gpu_.figure <= 4.0f * budget_ms_) return false;
    const float g = *gpu_.figure;
    if (old_.prior || fits_rule_) {
        if (predicted_.last && g <= *predicted_.last) return false;
    } else if (!predicted_.cpu.empty()) {
        const float mm = *middle_mean(floats_of(predicted_.cpu));
        if (g <= std::max(mm, predicted_.last.value_or(0.0f))) return false;
    }
    return !cpu_figures_hold(now);
}

// Work like that before the switch settles it at once. Otherwise the figures hold only from 60 s
// after the switch, and not in the modes and states ruled out in between.
bool Router::cpu_figures_hold(Instant now) const {
    if (cpu_left_alike()) return true;
    if (return_mode_ == ReturnMode::Fits) return false;
    if (return_mode_ == ReturnMode::Default && (fits_rule_ || memory_tight_)) return false;
    if (!memory_tight_) {
        if (auto gw = mean(doubles_of(gpu_.works)); gw && work_sent_ && alike(*gw, *work_sent_)) return false;
    }
    return switched_at_ && now - *switched_at_ >= std::chrono::seconds(60);
}

// Work and overdraw must both match what the CPU had before, within a factor of two; a figure
// missing on either side passes. Overdraw is the upper median of the predicted list, or that of
// the last estimate if the list is empty.
bool Router::left_alike(bool have, double at) const {
    const bool work_ok = !have || !cpu_work_before_ || alike(at, *cpu_work_before_);
    std::optional<double> figure;
    if (!predicted_.overdraw.empty()) {
        auto sorted = doubles_of(predicted_.overdraw);
        std::sort(sorted.begin(), sorted.end());
        figure = sorted[sorted.size() / 2];
    } else if (predicted_.last_estimate) {
        figure = overdraw(*predicted_.last_estimate);
    }
    const bool overdraw_ok = !figure || !cpu_overdraw_before_ || alike(*figure, *cpu_overdraw_before_);
    return work_ok && overdraw_ok;
}

// Averages all the GPU works held, where cpu_left_here takes only the newest ones noted.
bool Router::cpu_left_alike() const {
    const auto m = mean(doubles_of(gpu_.works));
    return left_alike(m.has_value(), m.value_or(0.0));
}

// Asks whether one of the last two GPU frames carried at least half the CPU's earlier work. With
// works of 30 and 70 against 100, the largest passes and the smallest does not.
std::optional<bool> Router::prior_frame_like(bool largest) const {
    if (!cpu_work_before_ || gpu_.works.empty()) return std::nullopt;
    const auto& w = gpu_.works.items();
    double pick = w.back();
    if (w.size() >= 2) pick = largest ? std::max(w.back(), w[w.size() - 2]) : std::min(w.back(), w[w.size() - 2]);
    return pick >= 0.5 * *cpu_work_before_;
}

}  // namespace pennon_render_software::hybrid
