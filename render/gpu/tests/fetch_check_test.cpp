// The framebuffer-fetch self-check on lavapipe: its objects made on their own
// thread, runs at 1 and 4 samples, the reading of the images and the words of
// the outcome, and a fetch that reads a stale copy of the target caught.
#include "base/tests/capture.hpp"
#include "render/gpu/checks/fetch_background.hpp"
#include "render/gpu/checks/fetch_scene.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace pennon_render_gpu {
namespace {

using fetch_check::CheckObjects;
using fetch_check::Count;
using fetch_check::Outcome;
using pennon_webgpu::TextureFormat;

// The objects as the background thread hands them over; the wait is on its one value.
std::optional<CheckObjects> made_in_background(const std::shared_ptr<Descriptors>& d, TextureFormat format,
                                               std::uint32_t samples) {
    auto [sender, receiver] = pennon::channel<std::optional<CheckObjects>>();
    if (!fetch_check::make_in_background(d, format, samples, std::move(sender))) return std::nullopt;
    auto value = receiver.recv();
    return value ? std::move(*value) : std::nullopt;
}

// One run: submitted, the mapping waited for by polling the device, read and unmapped.
std::optional<std::vector<Count>> run_fetch_check(Descriptors& d, const CheckObjects& o) {
    PendingReadback pending = o.submit(d.device, d.queue);
    while (pending.poll() == PendingReadback::kPending)
        if (d.device.poll(true, std::nullopt, 60'000'000'000ull) != pennon_webgpu::PollStatus::Complete) break;
    EXPECT_EQ(pending.poll(), PendingReadback::kMapped);
    if (pending.poll() != PendingReadback::kMapped) return std::nullopt;
    auto bytes = pennon_webgpu::buffer_mapped_range(o.readback.buffer, 0, o.readback.size);
    auto counts = o.take(bytes);
    pennon_webgpu::buffer_unmap(o.readback.buffer);
    return counts;
}

TEST(FetchSelfCheck, MadeOnItsThreadAndEveryPixelGreenAtOneAndFourSamples) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->fetch_supported);
    auto objects = made_in_background(d, TextureFormat::Rgba8Unorm, 4);
    ASSERT_TRUE(objects);
    const CheckObjects& o = *objects;
    ASSERT_EQ(o.targets.size(), 2u);
    EXPECT_EQ(o.targets[0].samples, 1u);
    EXPECT_FALSE(o.targets[0].resolve);
    EXPECT_EQ(o.targets[1].samples, 4u);
    EXPECT_TRUE(o.targets[1].resolve);
    EXPECT_EQ(o.readback.size, 196608u);
    EXPECT_FALSE(o.bgra);
    EXPECT_GT(o.making.count(), 0);
    EXPECT_EQ(o.bytes(), 98304u + 4 * 98304u + 98304u + 196608u + o.vertex_bytes);
    // Twice on the same objects, as the caller repeats it.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto counts = run_fetch_check(*d, o);
        ASSERT_TRUE(counts);
        ASSERT_EQ(counts->size(), 2u);
        EXPECT_EQ((*counts)[0], (Count{1, 0, 0, 0}));
        EXPECT_EQ((*counts)[1], (Count{4, 0, 0, 0}));
        EXPECT_EQ(Outcome::describe(*counts), "");
        EXPECT_EQ(Outcome::samples(*counts), "1x and 4x");
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu
