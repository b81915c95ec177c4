#pragma once
// What every CPU filter step shares: the bitmap view, the drawn box, the SIMD
// level, the plane sampler, the thread count, the thread budget and the band
// runner.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace pennon_render_software::blur_simd {

// None runs the scalar routines; the others the 4-lane and 8-lane kernels.
enum class Level : std::uint8_t { None = 0, Sse42 = 1, Avx2 = 2 };

// The best level of this processor, detected once per process.
Level level();

}  // namespace pennon_render_software::blur_simd

namespace pennon_render_software::filters {

using blur_simd::Level;

// Premultiplied RGBA8, rows of `width` pixels packed.
struct BitmapView {
    std::uint8_t* pixels = nullptr;
    std::size_t length = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Right and bottom exclusive; every pixel outside is clear.
struct DrawnBox {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const DrawnBox&) const = default;
};

// Bilinear between pixel centres; neighbours outside the plane read 0.
float sample(const float* plane, std::uint32_t width, std::uint32_t height, float x, float y);

// PENNON_FILTER_THREADS when it is a whole number (0 taken as 1), else the
// raster thread count. Read at every call.
std::size_t filter_threads();

// The raster thread count (engine::raster_threads).
std::size_t raster_threads();

// Extra threads of one filter step, cut by the CPU budget while it is on and
// given back when the step ends.
class ExtraThreads {
public:
    explicit ExtraThreads(std::size_t wanted) noexcept;
    ~ExtraThreads();
    ExtraThreads(const ExtraThreads&) = delete;
    ExtraThreads& operator=(const ExtraThreads&) = delete;
    std::size_t count() const noexcept { return granted_; }

private:
    std::size_t granted_ = 0;
    std::size_t taken_ = 0;
};

// The extra threads a step over `pixels` pixels wants: none below 65536.
std::size_t wanted_extra(std::uint64_t pixels);

// Rows per band: max(ceil(rows / (4 * (extra + 1))), at_least) with extra
// threads, else max(rows, 1).
std::size_t band_rows(std::size_t rows, std::size_t extra, std::size_t at_least = 16);

// Runs task(i) for i in [0, tasks): on the calling thread in order without extra
// threads or with one task, else on min(tasks - 1, extra) helper threads with the
// calling thread working too. An exception of a task is raised again here after
// every task has ended.
void run_tasks(std::size_t tasks, std::size_t extra, const std::function<void(std::size_t)>& task);

// Cuts `data` into bands of `band_len` elements (the last may be shorter) and
// runs each through run_tasks.
template <class T, class F>
void each_on_bands(std::span<T> data, std::size_t band_len, std::size_t extra, F&& f) {
    if (data.empty() || band_len == 0) return;
    const std::size_t bands = (data.size() + band_len - 1) / band_len;
    run_tasks(bands, extra, [&](std::size_t i) {
        const std::size_t start = i * band_len;
        const std::size_t len = std::min(band_len, data.size() - start);
        f(i, data.subspan(start, len));
    });
}

// Float to unsigned 32-bit by truncation toward zero, saturating (NaN and
// negatives give 0), back as a float.
inline float trunc_u32(float v) {
    if (!(v > 0.0f)) return 0.0f;
    if (v >= 4294967295.0f) return 4294967295.0f;
    return static_cast<float>(static_cast<std::uint32_t>(v));
}

// Saturating float/double to integer conversions (NaN gives 0).
std::int32_t sat_i32(float v);
std::int32_t sat_i32(double v);
std::uint32_t sat_u32(float v);

// Half away from zero, in double precision, then handed over as a float.
float round_offset(double v);

}  // namespace pennon_render_software::filters
