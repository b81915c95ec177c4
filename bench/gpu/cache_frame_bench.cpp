// A frame of 400 small bitmap caches redrawn every frame, each filtered by a
// blur (8 px, quality 2), a glow or a drop shadow in turn: the GPU renderer's
// main-thread `submit_frame` (the cache passes and atlases recorded, up to
// the queue submission; the GPU's work waited for outside the timed part),
// beside the CPU renderer drawing and filtering the same caches on one
// thread, and, as information, the GPU frame end to end on the device
// (Mesa's software driver where no GPU is present).
#include "render/filters.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swf/types/filter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

namespace pr = pennon_render;
namespace gpu = pennon_render_gpu;
namespace st = swf::types;
using Backend = gpu::GpuRenderBackend<gpu::PictureTarget>;

// The caches are laid out 32 to a row at a step of 40 px, which fills the width exactly (32 * 40 =
// 1280). 400 of them need 13 rows at a step of 48 px, and the last row ends at 12 * 48 + 40 = 616,
// inside the height. Changing one of these numbers means checking the grid in `frame` again.
constexpr std::uint32_t W = 1280, H = 720, kCaches = 400, kSide = 40;

// 16.16 fixed point, rounded to the nearest step: 8 becomes 524288. The result has to fit 32 bits,
// so `v` must stay below 32768 in size.
swf::Fixed16 fixed(double v) { return swf::Fixed16::from_bits(static_cast<std::int32_t>(std::lround(v * 65536))); }

// The index alone picks the filter, so a cache keeps its kind from frame to frame and both
// renderers get the same mix: of 400 caches, 134 blurs, 133 glows and 133 drop shadows.
std::shared_ptr<const pr::Filter> filter_for(std::size_t i) {
    switch (i % 3) {
        case 0: {
            st::BlurFilter b;
            b.blur_x = b.blur_y = fixed(8);
            // The blur's pass count sits above three low bits, so two passes are 2 << 3 = 16. The
            // glow and the shadow below hold theirs in the lowest bits, hence the plain 1 there.
            b.flags.bits = 2 << 3;
            return std::make_shared<const pr::Filter>(pr::Filter{b});
        }
        case 1: {
            st::GlowFilter g;
            g.color = {255, 200, 0, 255};
            g.blur_x = g.blur_y = fixed(6);
            g.strength = swf::Fixed8::one();
            g.flags.bits = 1 | st::GlowFilterFlags::COMPOSITE_SOURCE;
            return std::make_shared<const pr::Filter>(pr::Filter{g});
        }
        default: {
            st::DropShadowFilter s;
            s.color = {0, 0, 0, 180};
            s.blur_x = s.blur_y = fixed(4);
            // In radians: 45 degrees, which with a distance of 4 shifts the shadow by about 2.8 px
            // on each axis.
            s.angle = fixed(std::numbers::pi / 4);
            s.distance = fixed(4);
            s.strength = swf::Fixed8::one();
            s.flags.bits = 1 | st::DropShadowFilterFlags::COMPOSITE_SOURCE;
            return std::make_shared<const pr::Filter>(pr::Filter{s});
        }
    }
}

// Takes pixels and stores twips, 20 to the pixel, cutting off any fraction of a twip: x = 10 gives
// 200.
pr::Matrix at(double x, double y, double sx = 1, double sy = 1) {
    pr::Matrix m;
    m.a = static_cast<float>(sx);
    m.d = static_cast<float>(sy);
    m.tx = swf::Twips{static_cast<std::int32_t>(x * 20)};
    m.ty = swf::Twips{static_cast<std::int32_t>(y * 20)};
    return m;
}

// The caches of one renderer, and frame `n` of them: each cache's content moves by a pixel a frame.
struct Caches {
    std::vector<pr::BitmapHandle> textures;
    explicit Caches(pr::RenderBackend& backend) {
        for (std::uint32_t i = 0; i < kCaches; ++i) textures.push_back(*backend.create_empty_texture(kSide, kSide));
    }
    // Builds both lists anew on each call, since `submit_frame` consumes them; callers do this
    // outside the timed part. The same handle ties the two together: an entry draws into the
    // texture, and the command list then places that texture on the stage.
    std::pair<pr::CommandList, std::vector<pr::BitmapCacheEntry>> frame(std::uint64_t n) const {
        pr::CommandList commands;
        std::vector<pr::BitmapCacheEntry> entries;
        for (std::uint32_t i = 0; i < kCaches; ++i) {
            pr::BitmapCacheEntry e;
            e.handle = textures[i];
            // Runs from 0 to 5 and starts over, with neighbouring caches out of step. Cache 7 in
            // frame 3 gets (3 + 7) % 6 = 4, so its first square is at x = 14 and its second at y =
            // 18.
            const double o = static_cast<double>((n + i) % 6);
            e.commands.draw_rect({std::uint8_t(40 + i % 200), 90, 230, 255}, at(10 + o, 10, 16, 16));
            e.commands.draw_rect({255, 255, 255, 200}, at(14, 14 + o, 6, 6));
            e.filters = {filter_for(i)};
            entries.push_back(std::move(e));
            pr::Transform t;
            // `i / 32` is an integer division and gives the row: cache 35 lands in column 3, row
            // 1, at (120, 48).
            t.matrix = at(i % 32 * 40.0, i / 32 * 48.0);
            commands.render_bitmap(textures[i], t, false, pr::PixelSnapping::Never, {0, 0, kSide, kSide});
        }
        return {std::move(commands), std::move(entries)};
    }
};

// Members are destroyed in reverse order, so the texture handles go before the backend and the
// backend before the descriptors.
struct GpuSetup {
    std::shared_ptr<gpu::Descriptors> descriptors;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Caches> caches;
};

// Built on the first call and shared by both GPU benchmarks, so whatever the first one warmed up
// is still there for the second.
GpuSetup& gpu_setup() {
    static GpuSetup s = [] {
        GpuSetup out;
        pennon_webgpu::InstanceDescriptor desc;
        desc.backends = pennon_webgpu::api_bit(pennon_webgpu::Api::Vulkan);
        auto instance = pennon_webgpu::Instance::create(desc);
        auto made = gpu::request_adapter_and_device_on(desc.backends, instance, nullptr,
                                                       pennon_webgpu::PowerPreference::None, false);
        if (!made) std::abort();
        out.descriptors = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, {});
        out.descriptors->wait_limit = std::chrono::seconds(120);
        auto backend =
            Backend::create(out.descriptors, gpu::PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm));
        if (!backend) std::abort();
        out.backend = std::move(*backend);
        out.backend->set_quality(pr::StageQuality::High);
        out.caches = std::make_unique<Caches>(*out.backend);
        return out;
    }();
    return s;
}

void BM_GpuCacheFrameSubmit(benchmark::State& state) {
    GpuSetup& s = gpu_setup();
    std::uint64_t n = 0;
    // Warm: pipelines made, pools filled.
    for (int i = 0; i < 3; ++i) {
        auto [commands, entries] = s.caches->frame(n++);
        s.backend->submit_frame({255, 255, 255, 255}, std::move(commands), std::move(entries));
        gpu::waits::wait_on_gpu(*s.descriptors, std::nullopt);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto [commands, entries] = s.caches->frame(n++);
        state.ResumeTiming();
        s.backend->submit_frame({255, 255, 255, 255}, std::move(commands), std::move(entries));
        state.PauseTiming();
        // Emptying the GPU's queue here keeps one frame's work from slowing the next timed
        // submission.
        gpu::waits::wait_on_gpu(*s.descriptors, std::nullopt);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GpuCacheFrameSubmit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_GpuCacheFrameEndToEnd(benchmark::State& state) {
    GpuSetup& s = gpu_setup();
    // There is no warm-up loop here: the benchmark registered above runs first and does it. Run
    // alone through a filter, the first iteration also pays for the setup and the pipelines.
    std::uint64_t n = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto [commands, entries] = s.caches->frame(n++);
        state.ResumeTiming();
        s.backend->submit_frame({255, 255, 255, 255}, std::move(commands), std::move(entries));
        gpu::waits::wait_on_gpu(*s.descriptors, std::nullopt);
    }
}
BENCHMARK(BM_GpuCacheFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CpuCacheFrameOneThread(benchmark::State& state) {
    // One thread: drawn inside submit_frame, no band pool.
    setenv("PENNON_RASTER_THREAD", "0", 1);
    setenv("PENNON_RASTER_THREADS", "1", 1);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    cpu->set_quality(pr::StageQuality::High);
    Caches caches(*cpu);
    std::uint64_t n = 0;
    for (int i = 0; i < 2; ++i) {
        auto [commands, entries] = caches.frame(n++);
        cpu->submit_frame({255, 255, 255, 255}, std::move(commands), std::move(entries));
        cpu->wait();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto [commands, entries] = caches.frame(n++);
        state.ResumeTiming();
        cpu->submit_frame({255, 255, 255, 255}, std::move(commands), std::move(entries));
        // Waiting is inside the timed part, so the figure covers finished drawing, whereas the GPU
        // submit benchmark stops the clock before its wait.
        cpu->wait();
    }
}
BENCHMARK(BM_CpuCacheFrameOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
