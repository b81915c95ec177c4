/*
 * Predicts a frame's CPU time as a constant plus four weighted work features. Each call starts
 * from rough weights taken from the samples' median rate, then replaces those of the features that
 * vary enough with least-squares ones. Features whose fit fails or comes out non-positive are
 * dropped and the rest solved again, so no weight is ever negative. The constant comes last, from
 * the means, and is kept from going below zero by scaling the weights.
 */
#include "render/software/hybrid/router/cpu_model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pennon_render_software::hybrid {

namespace {

using ModelFeatures = std::array<double, 4>;

// The first feature joins damage with the boxes that aren't bitmaps: damage 100, boxes 300 and
// bitmaps 50 give 350. The test keeps the unsigned difference from wrapping when bitmaps exceed
// boxes.
ModelFeatures model_features(const Estimate& e) {
    const std::uint64_t drawn = e.boxes > e.bitmaps ? e.boxes - e.bitmaps : 0;
    return {static_cast<double>(e.damage + drawn), static_cast<double>(e.bitmaps), static_cast<double>(e.caches),
            static_cast<double>(e.filters)};
}

// Solves the centred normal equations of the features in `set`; none when the
// system is singular (the caller drops the last feature and tries again).
std::optional<std::vector<double>> model_solve(const std::vector<ModelFeatures>& xs, const std::vector<double>& ys,
                                               const ModelFeatures& mx, double my, const std::vector<int>& set) {
    const std::size_t m = set.size();
    std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
    std::vector<double> c(m, 0.0);
    for (std::size_t s = 0; s < xs.size(); ++s) {
        for (std::size_t i = 0; i < m; ++i) {
            // Measuring from the means takes the constant out of the system; predict() recovers it
            // afterwards.
            const double di = xs[s][set[i]] - mx[set[i]];
            for (std::size_t j = 0; j < m; ++j) a[i][j] += di * (xs[s][set[j]] - mx[set[j]]);
            c[i] += di * (ys[s] - my);
        }
    }
    double used = 0;
    for (std::size_t col = 0; col < m; ++col) {
        std::size_t pivot = col;
        double scale = used;
        for (std::size_t r = col; r < m; ++r) {
            scale = std::max(scale, std::abs(a[r][col]));
            if (std::abs(a[r][col]) >= std::abs(a[pivot][col])) pivot = r;  // the later row on ties
        }
        // The test is relative to the largest pivot so far and the column's entries. A column of
        // zeros also ends here, so the divisions below never meet a zero pivot.
        if (std::abs(a[pivot][col]) <= 1e-9 * scale) return std::nullopt;
        std::swap(a[pivot], a[col]);
        std::swap(c[pivot], c[col]);
        used = std::max(used, std::abs(a[col][col]));
        // Rows above the pivot are cleared as well as those below, which leaves a diagonal matrix
        // and makes back substitution unnecessary.
        for (std::size_t r = 0; r < m; ++r) {
            if (r == col) continue;
            const double f = a[r][col] / a[col][col];
            if (f == 0) continue;
            for (std::size_t k = 0; k < m; ++k) a[r][k] -= f * a[col][k];
            c[r] -= f * c[col];
        }
    }
    std::vector<double> b(m);
    for (std::size_t j = 0; j < m; ++j) b[j] = c[j] / a[j][j];
    return b;
}

}  // namespace

std::optional<float> predict(std::span<const CpuSample> samples, const Estimate& estimate) {
    if (estimate.damage == 0 && estimate.caches == 0) return 0.0f;
    const std::size_t n = samples.size();
    if (n < 5) return std::nullopt;

    std::vector<ModelFeatures> xs;
    std::vector<double> ys;
    ModelFeatures mx{};
    double my = 0;
    double damage_sum = 0;
    std::vector<double> rates;
    for (const auto& s : samples) {
        const ModelFeatures x = model_features(s.estimate());
        xs.push_back(x);
        ys.push_back(s.ms);
        for (int f = 0; f < 4; ++f) mx[f] += x[f];
        my += s.ms;
        damage_sum += static_cast<double>(s.damage);
        // Filters weigh double, as in the starting weights below, and the floor of 1 avoids
        // dividing by zero for a sample without work.
        rates.push_back(s.ms / std::max(x[0] + x[1] + x[2] + 2.0 * x[3], 1.0));
    }
    // Taken while mx still holds sums; the next loop turns them into means.
    const double sum_x0 = mx[0];
    const double sum_x1 = mx[1];
    for (auto& v : mx) v /= static_cast<double>(n);
    my /= static_cast<double>(n);
    std::sort(rates.begin(), rates.end());
    const double rate = rates[n / 2];
    const double k = (sum_x0 + sum_x1) / (damage_sum == 0 ? 1.0 : damage_sum);
    ModelFeatures b{rate, rate, std::max(k, 1.0) * rate, 2.0 * rate};

    std::vector<int> set;
    for (int f = 0; f < 4; ++f) {
        double ss = 0;
        for (const auto& x : xs) ss += (x[f] - mx[f]) * (x[f] - mx[f]);
        // A feature is fitted only if its standard deviation is at least a tenth of its mean: with
        // a mean of 100, at least 10. A nearly constant one can't be told from the constant term
        // and keeps its starting weight.
        if (mx[f] > 0 && std::sqrt(ss) >= 0.1 * mx[f] * std::sqrt(static_cast<double>(n))) set.push_back(f);
    }
    while (!set.empty()) {
        auto solved = model_solve(xs, ys, mx, my, set);
        if (!solved) {
            set.pop_back();  // its coefficient keeps the starting value
            continue;
        }
        const auto& coef = *solved;
        const auto low = std::min_element(coef.begin(), coef.end()) - coef.begin();
        // More work can't make a frame quicker, so the lowest non-positive weight is set to zero
        // and the others are fitted again without it. Each retry drops one feature, so the loop
        // ends.
        if (coef[low] <= 0) {
            b[set[low]] = 0;
            set.erase(set.begin() + low);
            continue;
        }
        for (std::size_t i = 0; i < set.size(); ++i) b[set[i]] = coef[i];
        break;
    }

    double c0 = my;
    for (int f = 0; f < 4; ++f) c0 -= b[f] * mx[f];
    if (c0 < 0) {
        const double divisor = my - c0;
        // The divisor is the weighted work at the means. With a mean of 10 ms and weighted work of
        // 12.5, the constant is -2.5 and the weights shrink by 0.8, so the mean frame is still
        // predicted at 10 ms.
        const double factor = divisor > 0 ? my / divisor : 0.0;
        for (auto& v : b) v *= factor;
        c0 = 0;
    }
    const ModelFeatures e = model_features(estimate);
    return static_cast<float>(b[0] * e[0] + b[1] * e[1] + b[2] * e[2] + b[3] * e[3] + c0);
}

}  // namespace pennon_render_software::hybrid
