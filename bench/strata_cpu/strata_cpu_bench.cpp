// Fine kernels in pixels per second at every SIMD level of this processor.
// Large fills run over a buffer far larger than the caches, next to a plain
// memset and memcpy of the same buffer, so the memory bandwidth shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "strata/common/paint.hpp"
#include "strata/cpu/fine/kernel.hpp"
#include "strata/cpu/fine/painters.hpp"

namespace {

using strata_common::simd::Level;
namespace fine = strata_cpu::fine;
namespace sc = strata_common;

// 64 MiB buffers for either kernel: 16 Mpix of bytes, 4 Mpix of floats.
constexpr std::size_t kBufferBytes = std::size_t{64} << 20;
// Buffers for such a run hold four pixels per column, so one call covers 4096 pixels.
constexpr std::size_t kSpanCols = 1024;  // a wide run for the painters

// Takes the pixels of a single iteration; the counter flag multiplies by the iteration count and
// divides by the time.
void set_rate(benchmark::State& st, std::size_t pixels) {
    st.counters["pix/s"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate);
}

// The pixel size changes only the reported rate, not the work: 64 MiB count as 16,777,216 pixels
// at 4 bytes but 4,194,304 at 16. Each figure is thus comparable with the fills of the same pixel
// format.
void bm_memset(benchmark::State& st, std::size_t bytes_per_px) {
    const std::size_t kBigPixels = kBufferBytes / bytes_per_px;
    std::vector<std::uint8_t> buf(kBufferBytes, 1);
    for (auto _ : st) {
        std::memset(buf.data(), 0x7f, buf.size());
        // Makes the compiler treat the written memory as read, so the store cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    set_rate(st, kBigPixels);
}

// Touches twice the memory of bm_memset, as 64 MiB are read and 64 MiB written per iteration. Both
// buffers are filled beforehand, so first-touch page faults fall outside the clock.
void bm_memcpy(benchmark::State& st, std::size_t bytes_per_px) {
    const std::size_t kBigPixels = kBufferBytes / bytes_per_px;
    std::vector<std::uint8_t> a(kBufferBytes, 1), b(kBufferBytes, 2);
    for (auto _ : st) {
        std::memcpy(a.data(), b.data(), a.size());
        benchmark::ClobberMemory();
    }
    set_rate(st, kBigPixels);
}

void bm_u8_fill(benchmark::State& st, Level l, bool opaque) {
    const std::size_t kBigPixels = kBufferBytes / 4;
    std::vector<std::uint8_t> buf(kBigPixels * 4, 100);
    // No colour component exceeds alpha, 120 against 128 in the translucent case, so the values
    // are also valid as premultiplied colour.
    const std::array<std::uint8_t, 4> c{40, 80, 120, static_cast<std::uint8_t>(opaque ? 255 : 128)};
    for (auto _ : st) {
        // The opaque case overwrites the pixels, while the translucent one must also read what is
        // there, so the two load the memory differently.
        if (opaque) fine::U8Kernel::copy_solid(l, buf, c);
        else fine::U8Kernel::alpha_composite_solid(l, buf, c, std::nullopt);
        benchmark::ClobberMemory();
    }
    set_rate(st, kBigPixels);
}

void bm_f32_fill(benchmark::State& st, Level l, bool opaque) {
    // A pixel is four floats, 16 bytes, so the buffer has the same 64 MiB as the byte version and
    // a quarter of its pixels.
    const std::size_t kBigPixels = kBufferBytes / 16;
    std::vector<float> buf(kBigPixels * 4, 0.4f);
    const std::array<float, 4> c{0.1f, 0.2f, 0.3f, opaque ? 1.0f : 0.5f};
    for (auto _ : st) {
        if (opaque) fine::F32Kernel::copy_solid(l, buf, c);
        else fine::F32Kernel::alpha_composite_solid(l, buf, c, std::nullopt);
        benchmark::ClobberMemory();
    }
    set_rate(st, kBigPixels);
}

std::shared_ptr<const sc::GradientRamp> ramp() {
    sc::Gradient g;
    // Stops rise from 0 to 1 and are opaque throughout, which is what lets gradient() declare that
    // there is no transparency.
    g.stops = {{0.0f, {1, 0, 0, 1}}, {0.4f, {0, 1, 0, 1}}, {1.0f, {0, 0, 1, 1}}};
    return std::make_shared<sc::GradientRamp>(sc::GradientRamp::of_valid(g));
}

sc::EncodedGradient gradient(bool radial) {
    sc::EncodedGradient g;
    // Along a run of 1024 columns the x coordinate in gradient space grows by 1.024, from about
    // -0.3 to 0.72.
    const sc::Affine t{0.001, 0.0004, -0.0004, 0.001, -0.3, -0.2};
    g.kind =
        radial ? sc::EncodedKind{sc::RadialKind{sc::RadialRadial{-0.1f, 1.2f}}} : sc::EncodedKind{sc::LinearKind{}};
    g.transform = t;
    // The steps per target pixel in x and y are the two columns of the matrix. They repeat what
    // the transform says and must be changed together with it.
    g.x_advance = {t.a, t.b};
    g.y_advance = {t.c, t.d};
    g.ramp = ramp();
    g.extend = sc::Extend::Reflect;
    g.may_have_transparency = false;
    return g;
}

// Positions and painting of one wide run, as the indexed fill does it.
void bm_gradient(benchmark::State& st, Level l, bool radial, bool bytes) {
    const auto g = gradient(radial);
    // One position per pixel, 4096 in all, and four channels per pixel in the outputs, 16384.
    std::vector<float> t(kSpanCols * 4), out(kSpanCols * 16);
    std::vector<std::uint8_t> out8(kSpanCols * 16);
    // Called for their effect, with the results dropped: any work to build the colour tables is
    // done here and not in the first timed pass.
    g.get_ramp().f32_lut(l);
    g.get_ramp().u8_lut(l);
    for (auto _ : st) {
        // Positions come first because the painter reads its colours through t; both steps are
        // part of the measured time.
        fine::calculate_t_vals(l, g, 0.5, 0.5, t);
        if (bytes) fine::paint_gradient_u8(l, g, t, out8);
        else fine::paint_gradient_f32(l, g, t, out);
        benchmark::ClobberMemory();
    }
    set_rate(st, kSpanCols * 4);
}

void bm_image(benchmark::State& st, Level l, bool bytes, sc::ImageQuality quality) {
    sc::Pixmap pm;
    pm.width = 512, pm.height = 512;
    pm.buf.resize(512 * 512);
    // The product is cut to its low 32 bits, which scatters the colours across neighbouring
    // texels, and the OR then makes each texel opaque.
    for (std::size_t i = 0; i < pm.buf.size(); ++i)
        pm.buf[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0xff000000u;
    sc::EncodedImage im;
    // Bilinear: x1.7 repeated; nearest: a padded x2.27, a pixel-art stage shown full screen.
    const bool smooth = quality == sc::ImageQuality::Medium;
    // Texels per target pixel, the inverse of the enlargement. At x1.7 a run of 1024 columns
    // crosses about 602 texels, more than the 512 in a row, so Repeat has to wrap; at x2.2756 it
    // crosses about 450 and, starting near 3.3, stays inside the row.
    const double k = smooth ? 1 / 1.7 : 1 / 2.2756;
    im.transform = sc::Affine{k, 0, 0, k, 3.3, 1.1};
    // Must match the matrix above: no turn or skew, so a step in x moves only in x, and likewise
    // for y.
    im.x_advance = {k, 0};
    im.y_advance = {0, k};
    const auto extend = smooth ? sc::Extend::Repeat : sc::Extend::Pad;
    im.sampler = {extend, extend, quality, 1.0f};
    std::vector<float> out(kSpanCols * 16);
    std::vector<std::uint8_t> out8(kSpanCols * 16);
    // The choice depends on the image and the start position, which stay fixed, so for bytes it is
    // made once before the clock.
    const auto kind8 = fine::choose_image_painter_u8(im, pm, 0.5, 0.5);
    for (auto _ : st) {
        if (bytes) fine::paint_image_u8(l, kind8, im, pm, 0.5, 0.5, out8);
        else fine::paint_image_f32(l, fine::choose_image_painter_f32(im, pm, 0.5, 0.5), im, pm, 0.5, 0.5, out);
        benchmark::ClobberMemory();
    }
    set_rate(st, kSpanCols * 4);
}

// Registers by hand because the set of levels is known only at run time. Only supported levels are
// listed, so the kernels above need no check of their own.
int register_all() {
    // The last argument is the bytes per pixel, 4 for byte and 16 for float pixels, and must agree
    // with the buffer named.
    benchmark::RegisterBenchmark("memset/u8_buffer", bm_memset, 4)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/u8_buffer", bm_memcpy, 4)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memset/f32_buffer", bm_memset, 16)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/f32_buffer", bm_memcpy, 16)->Unit(benchmark::kMillisecond);
    for (Level l : sc::simd::supported_levels()) {
        const std::string n(sc::simd::name(l));
        benchmark::RegisterBenchmark(("u8/opaque_fill/" + n).c_str(), bm_u8_fill, l, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("u8/translucent_fill/" + n).c_str(), bm_u8_fill, l, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("f32/opaque_fill/" + n).c_str(), bm_f32_fill, l, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("f32/translucent_fill/" + n).c_str(), bm_f32_fill, l, false)
            ->Unit(benchmark::kMillisecond);
        for (bool bytes : {false, true}) {
            const std::string k = bytes ? "u8/" : "f32/";
            benchmark::RegisterBenchmark((k + "linear_gradient/" + n).c_str(), bm_gradient, l, false, bytes);
            benchmark::RegisterBenchmark((k + "radial_gradient/" + n).c_str(), bm_gradient, l, true, bytes);
            // The factor in the name comes from bm_image, which picks scale and extend mode by
            // quality: Medium means x1.7, anything else x2.27.
            benchmark::RegisterBenchmark((k + "bilinear_image_x1.7/" + n).c_str(), bm_image, l, bytes,
                                         sc::ImageQuality::Medium);
            benchmark::RegisterBenchmark((k + "nearest_image_x2.27/" + n).c_str(), bm_image, l, bytes,
                                         sc::ImageQuality::Low);
        }
    }
    return 0;
}
// Initialising this constant runs the registration before main starts, which is why register_all()
// returns a value.
const int registered = register_all();

}  // namespace
