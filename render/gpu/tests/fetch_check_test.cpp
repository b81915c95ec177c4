// The framebuffer-fetch self-check on lavapipe: its objects made on their own
// thread, runs at 1 and 4 samples, the reading of the images and the words of
// the outcome, and a fetch that reads a stale copy of the target caught.
#include "base/tests/capture.hpp"
#include "render/gpu/checks/fetch_background.hpp"
#include "render/gpu/checks/fetch_scene.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace pennon_render_gpu::fetch_check_test {
namespace {

using fetch_check::CheckObjects;
using fetch_check::Count;
using fetch_check::Outcome;
using pennon_webgpu::TextureFormat;

// The objects as the background thread hands them over; the wait is on its one value.
std::optional<CheckObjects> made_in_background(const std::shared_ptr<Descriptors>& d, TextureFormat format,
                                               std::uint32_t samples) {
    auto [sender, receiver] = pennon::channel<std::optional<CheckObjects>>();
    // False means the work was never started, so there is no value to wait for.
    if (!fetch_check::make_in_background(d, format, samples, std::move(sender))) return std::nullopt;
    auto value = receiver.recv();
    // A channel that closed without a value and a value that holds no objects both come back as
    // nullopt here. The allocation failure test receives by hand to tell them apart.
    return value ? std::move(*value) : std::nullopt;
}

// One run: submitted, the mapping waited for by polling the device, read and unmapped.
std::optional<std::vector<Count>> run_fetch_check(Descriptors& d, const CheckObjects& o) {
    // The mapping moves on only while the device is polled. If a device poll doesn't complete, the
    // loop ends and the check after it reports the pending state, instead of spinning forever.
    PendingReadback pending = o.submit(d.device, d.queue);
    while (pending.poll() == PendingReadback::kPending)
        if (d.device.poll(true, std::nullopt, 60'000'000'000ull) != pennon_webgpu::PollStatus::Complete) break;
    EXPECT_EQ(pending.poll(), PendingReadback::kMapped);
    if (pending.poll() != PendingReadback::kMapped) return std::nullopt;
    auto bytes = pennon_webgpu::buffer_mapped_range(o.readback.buffer, 0, o.readback.size);
    // The counts are taken before the unmap because `bytes` points into the mapped range and is
    // dead afterwards. The unmap is also what lets the same objects be submitted again, since a
    // mapped buffer can't be the target of a copy.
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
    // Asking for 4 samples gives two targets: a 1x one, read directly, and a 4x one with a resolve
    // image.
    ASSERT_EQ(o.targets.size(), 2u);
    EXPECT_EQ(o.targets[0].samples, 1u);
    EXPECT_FALSE(o.targets[0].resolve);
    EXPECT_EQ(o.targets[1].samples, 4u);
    EXPECT_TRUE(o.targets[1].resolve);
    // One target is 256 * 96 * 4 = 98304 bytes, and the readback holds both, one after the other.
    EXPECT_EQ(o.readback.size, 196608u);
    EXPECT_FALSE(o.bgra);
    EXPECT_GT(o.making.count(), 0);
    // The terms are the 1x image, the 4x image at four times the size, its resolve image, the
    // readback buffer and the vertices.
    EXPECT_EQ(o.bytes(), 98304u + 4 * 98304u + 98304u + 196608u + o.vertex_bytes);
    // Twice on the same objects, as the caller repeats it.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto counts = run_fetch_check(*d, o);
        ASSERT_TRUE(counts);
        ASSERT_EQ(counts->size(), 2u);
        // The fields are the sample count, the pixels left at the clear colour, the pixels of
        // another wrong colour, and the 4 x 2 blocks holding any wrong pixel. Three zeros mean the
        // whole target is right.
        EXPECT_EQ((*counts)[0], (Count{1, 0, 0, 0}));
        EXPECT_EQ((*counts)[1], (Count{4, 0, 0, 0}));
        EXPECT_EQ(Outcome::describe(*counts), "");
        EXPECT_EQ(Outcome::samples(*counts), "1x and 4x");
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// The test picture drawn on the CPU in 8-bit steps, as the GPU stores each
// draw; with `stale` every fetch reads the image as its pass began.
struct ModelRgba {
    // Channels are premultiplied by alpha and run from 0 to 1.
    float r, g, b, a;
};
// Blends on unpremultiplied colours, then composites as (1 - da) * s + (1 - sa) * d + sa * da * f.
// The source alpha must be above zero because it is divided by; the caller skips such quads. A
// transparent destination is guarded here and counts as black.
ModelRgba model_blend(std::uint8_t kind, ModelRgba s, ModelRgba d) {
    // The renderer's Multiply and Overlay on premultiplied colours.
    const float sc[3] = {s.r / s.a, s.g / s.a, s.b / s.a};
    const float dc[3] = {d.a > 0 ? d.r / d.a : 0, d.a > 0 ? d.g / d.a : 0, d.a > 0 ? d.b / d.a : 0};
    const float sp[3] = {s.r, s.g, s.b}, dp[3] = {d.r, d.g, d.b};
    float out[3];
    for (int c = 0; c < 3; ++c) {
        // Multiply is the result for every kind but Overlay. Over the clear colour's red of 102 /
        // 255 = 0.4, Overlay takes its darker branch, so a source of 0.5 gives 2 * 0.5 * 0.4 =
        // 0.4.
        float f = sc[c] * dc[c];
        if (kind == fetch_check::kFetchOverlay)
            f = dc[c] <= 0.5f ? 2 * sc[c] * dc[c] : 1 - 2 * (1 - sc[c]) * (1 - dc[c]);
        out[c] = std::clamp((1 - d.a) * sp[c] + (1 - s.a) * dp[c] + s.a * d.a * f, 0.0f, 1.0f);
    }
    return {out[0], out[1], out[2], s.a + d.a - s.a * d.a};
}

// Replays the scene's draws in order over three bands, each standing for one pass. `stale` changes
// only where the blending draws read from; writes go to the live image either way.
std::vector<std::uint8_t> model_picture(bool stale) {
    using namespace fetch_check;
    const Scene scene = vertices();
    std::vector<std::uint8_t> image(kTargetBytes);
    auto read = [&](const std::vector<std::uint8_t>& from, std::size_t p) {
        return ModelRgba{from[p] / 255.0f, from[p + 1] / 255.0f, from[p + 2] / 255.0f, from[p + 3] / 255.0f};
    };
    auto draw = [&](const CheckDraw& draw, const std::vector<std::uint8_t>& snapshot, std::uint32_t band) {
        // Six vertices make one rectangle, whose first and last vertices are opposite corners.
        // Each vertex starts with two position floats and four colour floats, and the first
        // vertex's colour serves for the whole rectangle.
        for (std::uint32_t v = draw.start; v < draw.end; v += 6) {
            const float* first = &scene.vertices[v * kFloatsPerVertex];
            const float* last = &scene.vertices[(v + 5) * kFloatsPerVertex];
            const ModelRgba s{first[2], first[3], first[4], first[5]};
            // Clip space to pixels: x from -1 to 1 becomes 0 to 256. In the rows below y is
            // flipped, so 1 becomes row 0 and -1 becomes row 96.
            const auto x0 = std::uint32_t(std::lround((first[0] + 1) * 128)),
                       x1 = std::uint32_t(std::lround((last[0] + 1) * 128));
            const auto y0 = std::uint32_t(std::lround((1 - first[1]) * 48)),
                       y1 = std::uint32_t(std::lround((1 - last[1]) * 48));
            for (std::uint32_t y = y0; y < y1; ++y)
                for (std::uint32_t x = x0; x < x1; ++x) {
                    if (band == 2 && (x < 22 || x >= 229 || y < 67 || y >= 93)) continue;  // the scissor
                    const std::size_t p = (y * kWidth + x) * 4;
                    ModelRgba out = s;
                    if (draw.kind != kPlain) {
                        // Leaves the pixel as it is, and keeps model_blend from dividing by zero.
                        if (s.a <= 0) continue;
                        out = model_blend(draw.kind, s, read(stale ? snapshot : image, p));
                    }
                    const float c[4] = {out.r, out.g, out.b, out.a};
                    // Rounding after each draw matters: a later draw in the band reads the stored
                    // 8-bit value, not the exact one.
                    for (int i = 0; i < 4; ++i) image[p + i] = std::uint8_t(std::lround(c[i] * 255));
                }
        }
    };
    // The clear colour is 102, 0, 0, 255; green and blue are already zero from the vector's
    // construction.
    for (std::size_t p = 0; p < image.size(); p += 4) image[p] = 102, image[p + 3] = 255;
    for (std::uint32_t band = 0; band < 3; ++band) {
        // Taken before the base is drawn. In band 0 a stale fetch therefore sees the clear colour
        // instead of the base, while bands 1 and 2 start from a picture that already holds it.
        const auto snapshot = image;
        if (band == 0) draw({kPlain, scene.base_start, scene.base_end}, snapshot, 0);
        for (const CheckDraw& d : scene.bands[band]) draw(d, snapshot, band);
    }
    return image;
}

// Largest channel difference between two images.
int model_distance(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // Walks the length of `a`, so `b` must be at least as long.
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

TEST(FetchSelfCheck, AStaleFetchLeavesTheFirstBandCleared) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto objects = made_in_background(d, TextureFormat::Rgba8Unorm, 4);
    ASSERT_TRUE(objects);
    const CheckObjects& o = *objects;
    // The model of the stale reads: the first band's fetches all see the clear
    // colour; the later passes load an image whose reads were already green.
    const auto model = model_picture(true);
    // The first band is 256 x 32 = 8192 pixels, which is 1024 blocks of 4 x 2. The next line shows
    // that the same model with live reads is fully right, so the difference comes from the stale
    // reads alone.
    EXPECT_EQ(fetch_check::count_target(model, 1, false), (Count{1, 8192, 0, 1024}));
    EXPECT_EQ(fetch_check::count_target(model_picture(false), 1, false), (Count{1, 0, 0, 0}));

    d->device.stale_fetch_for_test(true);
    // Submitted by hand instead of through run_fetch_check because the raw pixels are compared
    // with the model before they are counted and unmapped.
    PendingReadback pending = o.submit(d->device, d->queue);
    while (pending.poll() == PendingReadback::kPending)
        ASSERT_EQ(d->device.poll(true, std::nullopt, 60'000'000'000ull), pennon_webgpu::PollStatus::Complete);
    d->device.stale_fetch_for_test(false);
    ASSERT_EQ(pending.poll(), PendingReadback::kMapped);
    auto bytes = pennon_webgpu::buffer_mapped_range(o.readback.buffer, 0, o.readback.size);
    // The targets lie back to back in the readback, 1x first. Both are held to the same model,
    // within 2 steps per channel for rounding on the GPU.
    for (std::size_t t = 0; t < 2; ++t)
        EXPECT_LE(model_distance(bytes.subspan(t * fetch_check::kTargetBytes, fetch_check::kTargetBytes), model), 2)
            << "target " << t;
    auto counts = o.take(bytes);
    pennon_webgpu::buffer_unmap(o.readback.buffer);
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, (std::vector<Count>{{1, 8192, 0, 1024}, {4, 8192, 0, 1024}}));
    EXPECT_EQ(Outcome::describe(*counts),
              "8192 pixels kept the clear colour, in 1024 4x2 blocks at 1x; "
              "8192 pixels kept the clear colour, in 1024 4x2 blocks at 4x");
    EXPECT_EQ(Outcome::samples(*counts), "1x and 4x");

    // Without the switch the same objects pass again.
    auto again = run_fetch_check(*d, o);
    ASSERT_TRUE(again);
    EXPECT_EQ(Outcome::describe(*again), "");
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Starts from the model's correct picture and overwrites chosen pixels, so every count comes from
// those pixels alone.
TEST(FetchSelfCheck, ImagesAreReadPixelByPixel) {
    const auto green = model_picture(false);
    struct Case {
        const char* what;
        std::uint32_t x, y;
        std::array<std::uint8_t, 4> rgba;
        bool bgra;
        Count want;
    };
    // The limit is 2 steps in each channel, alpha included: 42, 148, 92, 253 still passes as
    // green, while a green channel of 153 is 3 away and fails. Red at 102 with alpha 200 isn't the
    // clear colour, so it counts as another wrong one.
    const Case cases[] = {
        {"green within 2", 5, 5, {42, 148, 92, 253}, false, {1, 0, 0, 0}},
        {"the clear colour within 2", 5, 5, {102, 1, 0, 255}, false, {1, 1, 0, 1}},
        {"the clear colour too transparent", 5, 5, {102, 0, 0, 200}, false, {1, 0, 1, 1}},
        {"green 3 away", 255, 95, {40, 153, 90, 255}, false, {1, 0, 1, 1}},
        {"the clear colour swapped", 0, 0, {0, 0, 102, 255}, true, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = green;
        if (c.bgra)
            for (std::size_t p = 0; p < image.size(); p += 4) std::swap(image[p], image[p + 2]);
        // Written after the swap, so a BGRA case gives its bytes in BGRA order. The case at 255,
        // 95 hits the last pixel of the image, at byte 98300.
        std::memcpy(&image[(c.y * fetch_check::kWidth + c.x) * 4], c.rgba.data(), 4);
        EXPECT_EQ(fetch_check::count_target(image, 1, c.bgra), c.want);
    }
    // Wrong pixels are counted once each, their blocks once each: two pixels in
    // one 4 x 2 block and one in the next.
    auto image = green;
    // In row 0, x = 0 and 3 share the first block and x = 4 begins the second.
    for (std::uint32_t x : {0u, 3u, 4u}) std::memcpy(&image[x * 4], "\x10\x20\x30\xff", 4);
    // Pixel (1, 1) becomes the clear colour, keeping its alpha. It lies in the first block's
    // second row, so it adds a clear pixel but no new block.
    image[(fetch_check::kWidth + 1) * 4] = 102, image[(fetch_check::kWidth + 1) * 4 + 1] = 0,
                                      image[(fetch_check::kWidth + 1) * 4 + 2] = 0;
    const auto count = fetch_check::count_target(image, 4, false);
    EXPECT_EQ(count, (Count{4, 1, 3, 2}));
    // The 1x target has nothing wrong and adds no words, so only the 4x one is described.
    EXPECT_EQ(Outcome::describe({{*count, Count{1, 0, 0, 0}}}),
              "1 pixels kept the clear colour, 3 pixels were another wrong colour, in 2 4x2 blocks at 4x");
    EXPECT_EQ(Outcome::describe({{Count{1, 0, 7, 3}}}), "7 pixels were another wrong colour, in 3 4x2 blocks at 1x");
    EXPECT_EQ(Outcome::samples({}), "");
    EXPECT_EQ(Outcome::samples({{Count{1, 0, 0, 0}}}), "1x");
    // Nothing written: the readback came back unwritten.
    EXPECT_EQ(fetch_check::count_target(std::vector<std::uint8_t>(fetch_check::kTargetBytes), 1, false), std::nullopt);
}

TEST(FetchSelfCheck, FormatsAndWhereFetchIsOff) {
    EXPECT_EQ(fetch_check::check_format(TextureFormat::Bgra8Unorm), TextureFormat::Bgra8Unorm);
    EXPECT_EQ(fetch_check::check_format(TextureFormat::Rgba8Unorm), TextureFormat::Rgba8Unorm);
    // A float format is checked with an RGBA8 target instead; the two 8-bit formats are checked as
    // they are.
    EXPECT_EQ(fetch_check::check_format(TextureFormat::Rgba16Float), TextureFormat::Rgba8Unorm);
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // BGRA frames: one target, the expectations swapped.
    auto bgra = made_in_background(d, TextureFormat::Bgra8Unorm, 1);
    ASSERT_TRUE(bgra);
    ASSERT_EQ(bgra->targets.size(), 1u);
    EXPECT_TRUE(bgra->bgra);
    EXPECT_EQ(pennon_webgpu::texture_descriptor(bgra->targets[0].render).format, TextureFormat::Bgra8Unorm);
    // With one sample there is one target, so the readback is half the size it has with 4.
    EXPECT_EQ(bgra->readback.size, fetch_check::kTargetBytes);
    auto counts = run_fetch_check(*d, *bgra);
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, (std::vector<Count>{{1, 0, 0, 0}}));
    // Marked failed: the targets can't be read by fetch, and a run answers failure at once.
    d->set_fetch_failed();
    // The objects are still made after the mark, without input attachment usage. The failure shows
    // only on submitting, at the first poll and with no wait for the device.
    auto failed = made_in_background(d, TextureFormat::Rgba8Unorm, 4);
    ASSERT_TRUE(failed);
    for (const auto& t : failed->targets)
        EXPECT_FALSE(pennon_webgpu::texture_descriptor(t.render).usage & pennon_webgpu::TextureInputAttachment);
    EXPECT_EQ(failed->submit(d->device, d->queue).poll(), PendingReadback::kFailed);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(FetchSelfCheck, ObjectsThatCannotBeMadeComeAsNone) {
    // Declared before the descriptors so that it outlives them and also hears what they log while
    // closing.
    pennon::testing::ScopedCapture capture;
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    d->device.fail_next_allocations(1000);
    auto [sender, receiver] = pennon::channel<std::optional<CheckObjects>>();
    // Starting succeeds even though the allocations will fail, because the objects are made on the
    // other thread.
    ASSERT_TRUE(fetch_check::make_in_background(d, TextureFormat::Rgba8Unorm, 4, std::move(sender)));
    auto value = receiver.recv();
    // Turned off only once the value has arrived, when the thread is done allocating, and before
    // the readback buffer below has to be created.
    d->device.fail_next_allocations(0);
    // A value did arrive, and it is empty: the receiver is told of the failure rather than left
    // waiting or finding a closed channel.
    ASSERT_TRUE(value);
    EXPECT_FALSE(*value);
    EXPECT_EQ(capture->count_containing("Fetch self-check (KX-234): couldn't make its objects: "), 1u);
    // A second readback mapping asked while one is pending answers failure at once.
    CheckReadback readback;
    readback.size = 256;
    readback.buffer =
        d->device.create_buffer({"readback", 256, pennon_webgpu::BufferMapRead | pennon_webgpu::BufferCopyDst, false});
    auto first = map_check_readback(readback, pennon_platform::now());
    auto second = map_check_readback(readback, pennon_platform::now());
    // Checked before the device is polled, while the first mapping is still pending. The refused
    // request must not disturb that one, which still has to end up mapped.
    EXPECT_EQ(second.poll(), PendingReadback::kFailed);
    while (first.poll() == PendingReadback::kPending)
        ASSERT_EQ(d->device.poll(true, std::nullopt, 60'000'000'000ull), pennon_webgpu::PollStatus::Complete);
    EXPECT_EQ(first.poll(), PendingReadback::kMapped);
}

}  // namespace
}  // namespace pennon_render_gpu::fetch_check_test
