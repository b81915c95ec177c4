// copy_pixels (opaque and with alpha merge), fill_rect and color_transform on
// 2048x2048 pixels, against memcpy and memset of the same 16 MiB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/bitmap/blend.hpp"
#include "core/bitmap/noise.hpp"
#include "core/bitmap/pixel_ops.hpp"

namespace {

using namespace pennon_bitmap;
constexpr std::uint32_t kSide = 2048;
// The cast makes the product 64-bit: 2048 * 2048 * 4 = 16,777,216 bytes, the amount a whole-image
// pass is credited with.
constexpr std::int64_t kBytes = std::int64_t{kSide} * kSide * 4;

// One renderer is built on first use and shared by the pixel benchmarks, so its construction stays
// out of their loops.
pennon_render::NullRenderer& renderer() {
    static pennon_render::NullRenderer r({1, 1, 1.0});
    return r;
}

BitmapData make(bool transparent) {
    auto bd = *BitmapData::try_new(kSide, kSide, transparent, 0xFF808080);
    // The fixed seed gives the same pixels on every run. An opaque image leaves the alpha bit (8)
    // out of the channel mask, 7 instead of 15.
    noise(bd, 5, 0, 255, transparent ? 15 : 7, false);
    return bd;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> a(kBytes, 1), b(kBytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kBytes);
        // Taking the pointer as used keeps the compiler from dropping a copy that nothing reads.
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_Memcpy);

void BM_Memset(benchmark::State& state) {
    std::vector<std::uint8_t> a(kBytes, 1);
    int v = 0;
    for (auto _ : state) {
        // The fill value changes on each pass; memset keeps only its low byte, so 256 writes
        // zeros.
        std::memset(a.data(), ++v, kBytes);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_Memset);

void BM_CopyPixelsOpaque(benchmark::State& state) {
    auto src = make(false), dst = make(false);
    for (auto _ : state) copy_pixels(renderer(), dst, src, {0, 0, kSide, kSide}, 0, 0, false);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_CopyPixelsOpaque);

void BM_CopyPixelsOpaqueOffset(benchmark::State& state) {
    auto src = make(false), dst = make(false);
    // Starting at source pixel (1, 1) leaves 2047 x 2047 pixels to copy, which is what the byte
    // count below uses.
    for (auto _ : state) copy_pixels(renderer(), dst, src, {1, 1, kSide, kSide}, 0, 0, false);
    state.SetBytesProcessed(state.iterations() * (kSide - 1) * (kSide - 1) * 4);
}
BENCHMARK(BM_CopyPixelsOpaqueOffset);

void BM_CopyPixelsMergeAlpha(benchmark::State& state) {
    // The blend level is shared state, so it is set before the loop and outlives this function
    // unless put back.
    set_blend_level(static_cast<strata_common::simd::Level>(state.range(0)));
    auto src = make(true), dst = make(true);
    // The target isn't reset, so each pass merges onto the previous result.
    for (auto _ : state) copy_pixels(renderer(), dst, src, {0, 0, kSide, kSide}, 0, 0, true);
    state.SetBytesProcessed(state.iterations() * kBytes);
    // The label reads the level in effect, so it must come before the reset below.
    state.SetLabel(std::string(strata_common::simd::name(blend_level())));
    set_blend_level(strata_common::simd::detect());
}
BENCHMARK(BM_CopyPixelsMergeAlpha)->Arg(0)->Arg(1)->Arg(2);

void BM_FillRectWhole(benchmark::State& state) {
    auto dst = make(true);
    std::uint32_t c = 0;
    // The top byte is already full, so counting up changes the colour while it stays opaque.
    for (auto _ : state) fill_rect(renderer(), dst, {0, 0, kSide, kSide}, 0xFF000000 | ++c);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_FillRectWhole);

void BM_FillRectInner(benchmark::State& state) {
    auto dst = make(true);
    std::uint32_t c = 0;
    // A one-pixel border stays untouched, leaving 2046 x 2046 pixels that don't form one unbroken
    // run of memory.
    for (auto _ : state) fill_rect(renderer(), dst, {1, 1, kSide - 2, kSide - 2}, 0xFF000000 | ++c);
    state.SetBytesProcessed(state.iterations() * (kSide - 2) * (kSide - 2) * 4);
}
BENCHMARK(BM_FillRectInner);

void BM_ColorTransform(benchmark::State& state) {
    set_blend_level(static_cast<strata_common::simd::Level>(state.range(0)));
    auto dst = make(true);
    // The transform works in place, so each pass starts from the last one's output.
    for (auto _ : state) color_transform(renderer(), dst, 0, 0, kSide, kSide, {255, 256, 257, 256, 1, 0, -1, 0});
    state.SetBytesProcessed(state.iterations() * kBytes);
    state.SetLabel(std::string(strata_common::simd::name(blend_level())));
    set_blend_level(strata_common::simd::detect());
}
BENCHMARK(BM_ColorTransform)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
