/*
 * Checks whether a request for GPU memory is admitted, and how the related log lines are limited.
 * ceiling_admits_band weighs a request against the process ceiling on an integrated GPU and
 * against the driver's memory report on a discrete one, so the tests set the device type by hand
 * first. The ceiling and the count of unexpected errors outlive a single test; one is restored by
 * a scope object and the other reset before use.
 */
#include "render/gpu/device/admission.hpp"
#include "base/tests/capture.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::admission_test {
namespace {

constexpr std::uint64_t kMiB = 1u << 20;
namespace ceiling = pennon_memory::memory_ceiling;

// The process ceiling for one test, put back after.
struct Ceiling {
    // The old values are read in the initialiser list, before the body overwrites them.
    Ceiling(std::uint64_t limit, std::uint64_t used) : limit_(ceiling::limit()), used_(ceiling::used()) {
        ceiling::set_limit(limit);
        ceiling::set_used(used);
    }
    // Runs at the end of the scope, also when a failed ASSERT returns early, so later tests see
    // the former ceiling.
    ~Ceiling() {
        ceiling::set_limit(limit_);
        ceiling::set_used(used_);
    }
    std::uint64_t limit_, used_;
};

TEST(GpuAdmission, AgainstTheProcessCeilingOffDiscreteGpus) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    d->device_type = pennon_webgpu::DeviceType::IntegratedGpu;
    {
        Ceiling c(1000 * kMiB, 700 * kMiB);
        // 300 MiB left: the fixed 256 MiB headroom leaves room for 44 MiB / 1.3.
        EXPECT_TRUE(ceiling_admits_band(*d, 30 * kMiB, false, 0));
        // 40 MiB at 130 % is 52 MiB, over the 44 MiB left; 30 MiB is 39 MiB and fits.
        EXPECT_FALSE(ceiling_admits_band(*d, 40 * kMiB, false, 0));
        // The last argument counts on top of the request: 39 MiB fit alone, but not with 10 MiB
        // more.
        EXPECT_FALSE(ceiling_admits_band(*d, 30 * kMiB, false, 10 * kMiB));
        // With the exemption the headroom isn't kept free: 130 % of 230 MiB is 299 MiB, within
        // 300.
        EXPECT_TRUE(ceiling_admits_band(*d, 230 * kMiB, true, 0));
        // Exempt: up to the ceiling exactly.
        // The largest request whose 130 % (rounded down) still fits the 300 MiB left.
        const std::uint64_t left = 300 * kMiB;
        // The quotient is rounded up and one taken off, giving the largest x with 130 * x below
        // 100 * (left + 1). With left = 300: 30,229 / 130 is 232, less one is 231; 130 % of 231
        // rounds down to 300, of 232 to 301.
        const std::uint64_t exact = (100 * (left + 1) + 129) / 130 - 1;
        EXPECT_TRUE(ceiling_admits_band(*d, exact, true, 0));
        EXPECT_FALSE(ceiling_admits_band(*d, exact + 1, true, 0));
        // A request whose 130 % overflows is refused.
        EXPECT_FALSE(ceiling_admits_band(*d, UINT64_MAX / 2, true, 0));
    }
    {
        // Nothing asked, but the headroom alone passes the ceiling.
        Ceiling c(1000 * kMiB, 800 * kMiB);
        // 800 + 256 MiB is already above 1,000.
        EXPECT_FALSE(ceiling_admits_band(*d, 0, false, 0));
        EXPECT_TRUE(ceiling_admits_band(*d, 0, true, 0));
    }
    {
        // A limit of 0 means no ceiling, so even the largest request is admitted.
        Ceiling none(0, 800 * kMiB);
        EXPECT_TRUE(ceiling_admits_band(*d, UINT64_MAX, false, 0));
    }
}

TEST(GpuAdmission, AgainstTheDriversBudgetOnADiscreteGpu) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    d->device_type = pennon_webgpu::DeviceType::DiscreteGpu;
    Ceiling tight(1 * kMiB, 1 * kMiB);                           // not asked on a discrete GPU
    EXPECT_TRUE(ceiling_admits_band(*d, 512 * kMiB, false, 0));  // no report: admitted
    // Leaves 100 MiB. Neither the 30 % margin nor the headroom applies here: exactly 100 MiB is
    // admitted and one byte more is not.
    d->memory_report = [] { return MemoryReport{1000 * kMiB, 900 * kMiB, 0, false}; };
    EXPECT_TRUE(ceiling_admits_band(*d, 100 * kMiB, false, 0));
    EXPECT_FALSE(ceiling_admits_band(*d, 100 * kMiB + 1, false, 0));
    EXPECT_FALSE(ceiling_admits_band(*d, UINT64_MAX, false, 0));
    EXPECT_TRUE(ceiling_admits_band(*d, UINT64_MAX, true, 0));
}

TEST(GpuAdmission, MemoryGuardLinesOncePerKind) {
    pennon::testing::ScopedCapture log;
    const std::string what = "would pass the memory ceiling if kept";
    const std::string done = "kept for this frame only, and the pool's idle textures let go of";
    admission::say_once(admission::kPooledTexture, what, done);
    admission::say_once(admission::kPooledTexture, what, done);
    // Another kind has its own turn, unaffected by the line already said for pooled textures.
    admission::say_once(admission::kPictureProbe, "is refused", "no probe this time");
    EXPECT_EQ(log->count_containing("Memory guard: a pooled texture " + what + ": " + done + " (KX-152 follow-up, A3)"),
              1u);
    EXPECT_EQ(log->count_containing("Memory guard: the picture probe is refused: no probe this time (KX-152"), 1u);
}

TEST(GpuAdmission, UnexpectedErrorsAreCountedAndThinnedOut) {
    // Errors counted earlier in the process would shift the numbers expected below.
    descriptors::forget_unexpected_errors_for_tests();
    pennon::testing::ScopedCapture log;
    for (int i = 0; i < 70; ++i) descriptors::unexpected_error("a sampler is wrong");
    std::vector<int> counts;
    for (const auto& line : log->lines()) {
        // The text searched for is 21 characters long, so the number starts right after it; stoi
        // stops at the first character that is no digit.
        auto at = line.message.find("pennon_webgpu error (");
        if (at != std::string::npos) counts.push_back(std::stoi(line.message.substr(at + 21)));
    }
    // The first ten are logged, then those one past a power of two: 17, 33, 65. The next, 129,
    // lies beyond the 70 raised.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 33, 65}));
}

}  // namespace
}  // namespace pennon_render_gpu::admission_test
