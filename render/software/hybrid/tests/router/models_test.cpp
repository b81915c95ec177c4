// The CPU time model against least-squares fits worked in closed form here,
// the GPU's fixed-plus-proportional model, and the statistics they rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/software/hybrid/router/cpu_model.hpp"
#include "render/software/hybrid/tests/router/script.hpp"
#include "testlib/logs/log_lines.hpp"

namespace models_test {

namespace {

using namespace pennon_router_testing;

hy::CpuSample model_sample(std::uint64_t damage, std::uint64_t caches, double ms) {
    return hy::CpuSample{damage, 0, 0, caches, 0, ms};
}

// One varying feature: the fit is the least-squares line through the points.
TEST(RouterModel, PredictIsTheLeastSquaresLineOfOneFeature) {
    const std::vector<double> x{10000, 20000, 30000, 40000, 50000};
    const std::vector<double> y{3.1, 3.9, 5.2, 5.8, 7.1};
    std::vector<hy::CpuSample> samples;
    for (std::size_t i = 0; i < x.size(); ++i)
        samples.push_back(model_sample(static_cast<std::uint64_t>(x[i]), 0, y[i]));
    // Closed form: slope = Sxy / Sxx, intercept = mean y - slope mean x.
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) mx += x[i] / 5, my += y[i] / 5;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) sxx += (x[i] - mx) * (x[i] - mx), sxy += (x[i] - mx) * (y[i] - my);
    const double slope = sxy / sxx;
    const double intercept = my - slope * mx;
    ASSERT_GT(intercept, 0);
    const auto p = hy::predict(samples, Estimate{60000, 0, 0, 0, 0});
    ASSERT_TRUE(p);
    EXPECT_NEAR(*p, intercept + slope * 60000, 1e-4);
    EXPECT_NEAR(*p, 7.99, 1e-4);  // Sxy 99000 over Sxx 1e9: 2.05 + 0.000099 * 60000
}

// Two varying features (damage and caches): the 2x2 normal equations solved
// by Cramer's rule.
TEST(RouterModel, PredictSolvesTheNormalEquationsOfTwoFeatures) {
    const std::vector<double> d{10000, 30000, 20000, 50000, 40000, 25000};
    const std::vector<double> c{5000, 2000, 9000, 4000, 12000, 7000};
    std::vector<double> y;
    std::vector<hy::CpuSample> samples;
    const double noise[] = {0.2, -0.1, 0.15, -0.2, 0.05, 0.1};
    for (std::size_t i = 0; i < d.size(); ++i) {
        y.push_back(1.5 + 0.0001 * d[i] + 0.0003 * c[i] + noise[i]);
        samples.push_back(model_sample(static_cast<std::uint64_t>(d[i]), static_cast<std::uint64_t>(c[i]), y[i]));
    }
    const double n = static_cast<double>(d.size());
    double md = 0, mc = 0, my = 0;
    for (std::size_t i = 0; i < d.size(); ++i) md += d[i] / n, mc += c[i] / n, my += y[i] / n;
    double a11 = 0, a12 = 0, a22 = 0, c1 = 0, c2 = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const double u = d[i] - md, v = c[i] - mc, w = y[i] - my;
        a11 += u * u, a12 += u * v, a22 += v * v, c1 += u * w, c2 += v * w;
    }
    const double det = a11 * a22 - a12 * a12;
    const double b1 = (c1 * a22 - a12 * c2) / det;
    const double b2 = (a11 * c2 - a12 * c1) / det;
    const double c0 = my - b1 * md - b2 * mc;
    ASSERT_GT(b1, 0);
    ASSERT_GT(b2, 0);
    ASSERT_GT(c0, 0);
    const auto p = hy::predict(samples, Estimate{35000, 0, 0, 8000, 0});
    ASSERT_TRUE(p);
    EXPECT_NEAR(*p, c0 + b1 * 35000 + b2 * 8000, 1e-4);
}

// A negative intercept scales the coefficients down by mean y / (mean y - c0):
// y = 0.0001 x - 1 has c0 = -1 and mean y = 3, so the slope becomes 0.000075.
TEST(RouterModel, ANegativeInterceptScalesTheSlopeDown) {
    std::vector<hy::CpuSample> samples;
    for (double x : {20000.0, 30000.0, 40000.0, 50000.0, 60000.0}) {
        samples.push_back(model_sample(static_cast<std::uint64_t>(x), 0, 0.0001 * x - 1));
    }
    const auto p = hy::predict(samples, Estimate{80000, 0, 0, 0, 0});
    ASSERT_TRUE(p);
    EXPECT_NEAR(*p, 0.000075 * 80000, 1e-4);
}

TEST(RouterModel, PredictEdgeCases) {
    std::vector<hy::CpuSample> five(5, hy::CpuSample{100000, 150000, 0, 0, 0, 30});
    // Four samples: none. No damage and no caches: 0 whatever the samples.
    EXPECT_FALSE(hy::predict(std::span(five).first(4), kFrame));
    EXPECT_EQ(hy::predict(five, Estimate{0, 5000, 100, 0, 7}), 0.0f);
    // Identical samples: no feature varies; the median rate (30 ms for work
    // 250000) with the starting coefficients, and a zero intercept.
    EXPECT_NEAR(*hy::predict(five, Estimate{200000, 300000, 0, 0, 0}), 60.0f, 1e-4);
    EXPECT_NEAR(*hy::predict(five, Estimate{100000, 100000, 0, 0, 10000}), 24.0f + 2.4f, 1e-4);
}

// Times t = 4 + 0.00002 w with noise: the fixed part is the fitted line's
// intercept; at another work the proportional part scales with the work.
TEST(RouterModel, TheGpuTimeIsAFixedPartPlusAProportionalOne) {
    Script s;
    s.to_gpu(30, 5);
    const std::vector<double> works{100000, 200000, 300000, 400000, 250000, 150000};
    const double noise[] = {0.1, -0.2, 0.05, 0.1, -0.05, 0.0};
    std::vector<double> w, t;
    for (int skipped = 0; skipped < 3; ++skipped) s.gpu(9, kFrame);  // left out of every window
    for (std::size_t i = 0; i < works.size(); ++i) {
        const float ms = static_cast<float>(4 + 0.00002 * works[i] + noise[i]);
        s.gpu(ms, Estimate{static_cast<std::uint64_t>(works[i]), 0, 0, 0, 0});
        w.push_back(works[i]);
        t.push_back(ms);
    }
    double mw = 0, mt = 0;
    for (std::size_t i = 0; i < w.size(); ++i) mw += w[i] / 6, mt += t[i] / 6;
    double sww = 0, swt = 0;
    for (std::size_t i = 0; i < w.size(); ++i) sww += (w[i] - mw) * (w[i] - mw), swt += (w[i] - mw) * (t[i] - mt);
    const double fixed = mt - swt / sww * mw;
    ASSERT_TRUE(s.router.gpu_fixed_ms());
    EXPECT_NEAR(*s.router.gpu_fixed_ms(), fixed, 1e-3);

    // gpu_ms_at: f + (g - f) * work / mean work, g the trimmed mean of the times
    // (the first GPU works are the three left-out frames' and the six above).
    std::vector<float> times(t.begin(), t.end());
    times.insert(times.begin(), 3, 9.0f);  // the left-out ones never entered: only 6 times
    times.erase(times.begin(), times.begin() + 3);
    const float g = *hy::trimmed_mean(times);
    EXPECT_EQ(s.router.gpu_figure(), g);
    double mean_work = 250000 * 3;
    for (double x : works) mean_work += x;
    mean_work /= 9;
    const double at = 500000;
    EXPECT_NEAR(*s.router.gpu_ms_at(at), fixed + (g - fixed) * at / mean_work, 1e-3);
}

TEST(RouterModel, GpuFixedPartNeedsASpreadOfWork) {
    Script s;
    s.to_gpu(30, 5);
    for (int i = 0; i < 10; ++i) s.gpu(10, kFrame);
    EXPECT_FALSE(s.router.gpu_fixed_ms());
    // With no fixed part the whole figure scales with the work.
    EXPECT_FLOAT_EQ(*s.router.gpu_ms_at(500000), 20.0f);
}

TEST(RouterStatistics, MediansMeansAndAlike) {
    const std::vector<float> four{1, 2, 3, 4};
    EXPECT_EQ(hy::median(four), 3.0f);
    EXPECT_EQ(hy::median(std::vector<float>{5}), 5.0f);
    EXPECT_FALSE(hy::median(std::vector<float>{}));
    EXPECT_EQ(hy::middle_mean(std::vector<float>{1, 9, 2}), 2.0f);
    EXPECT_EQ(hy::middle_mean(std::vector<float>{1, 9}), 5.0f);
    EXPECT_EQ(hy::trimmed_mean(std::vector<float>{1, 9}), 5.0f);
    EXPECT_EQ(hy::trimmed_mean(std::vector<float>{1, 100, 4}), 4.0f);
    EXPECT_EQ(hy::trimmed_mean(std::vector<float>{100, 1, 2, 3, 4, 5, 6, 0}), 3.5f);  // two off each end
    EXPECT_EQ(hy::trimmed_mean(std::vector<float>{100, 1, 2, 3, 4, 5, 6, 0, 200}), 4.0f);
    EXPECT_TRUE(hy::alike(0.4, 2));
    EXPECT_FALSE(hy::alike(1, 2.5));
    std::vector<float> zeros{0.0f, -0.0f};
    hy::sort_total(zeros);
    EXPECT_TRUE(std::signbit(zeros[0]));
    EXPECT_EQ(hy::work(Estimate{10, 3, 5, 7, 11}), 10 + 0 + 5 + 7 + 22);
}

TEST(RouterRecords, ABudgetChangeOverFivePercentMeasuresTheGpuAfresh) {
    Script s;
    s.router.set_budget(16.7f);
    s.to_gpu(10, 5);
    for (int i = 0; i < 6; ++i) s.gpu(12);
    EXPECT_EQ(s.router.gpu_frames_measured(), 3u);
    s.router.set_budget(17.0f);
    EXPECT_EQ(s.router.gpu_frames_measured(), 3u);
    s.router.set_budget(33.3f);
    EXPECT_EQ(s.router.gpu_frames_measured(), 0u);
}

TEST(RouterRecords, TheReturnRuleIsToldWhenItChanges) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    EXPECT_EQ(s.router.tell_return().first, hy::ReturnMode::Faster);
    s.router.tell_return();
    s.router.set_memory_tight(true);
    EXPECT_EQ(s.router.tell_return(),
              std::make_pair(hy::ReturnMode::Fits,
                             std::string("memory is tight (the N50's out-of-memory device loss is open)")));
    EXPECT_EQ(
        lines.lines(),
        (std::vector<std::string>{
            "Router: the faster side draws, both ways (the owner's rule); PENNON_ROUTER_RETURN=fits brings frames "
            "back to the CPU whenever it fits",
            "Router: frames come back to the CPU whenever it fits, and stay while it does: memory is tight (the "
            "N50's out-of-memory device loss is open); it fits with half its frames in time; "
            "PENNON_ROUTER_RETURN=faster has the faster side draw"}));
}

TEST(RouterRecords, WindowsCloseAfterFourFramesAndTwoSeconds) {
    Script s;
    s.router.count(true, false, false, s.now());
    s.wait(2500);
    s.router.count(true, false, false, s.now());
    s.wait(2500);
    s.router.count(false, false, false, s.now());
    EXPECT_EQ(s.router.slow_streak(), 0u);  // three frames over 5 s: still open
    s.router.count(false, false, false, s.now());
    EXPECT_EQ(s.router.slow_streak(), 1u);  // the fourth closes it; half late counts as slow
}

}  // namespace

}  // namespace models_test
