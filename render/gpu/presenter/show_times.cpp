/*
 * Adds up the bands of one show and logs a warning when the show was slow. `start` clears the
 * sums, `band` adds to them, and `finish` decides whether to log, count or ignore the show.
 */
#include "render/gpu/presenter/show_times.hpp"

#include "base/log.hpp"

namespace pennon_render_gpu {

namespace {
constexpr std::string_view kShowTimesTarget = "pennon_render_gpu::presenter";

double show_times_ms(pennon_platform::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

void ShowTimes::start() {
    // `last_line` and `skipped` are left alone because they span shows.
    uploads = slowest_band = pennon_platform::Duration{0};
    uploaded = 0;
    rows = bands = 0;
}

void ShowTimes::band(pennon_platform::Duration took, std::uint32_t band_rows, std::uint64_t bytes) {
    uploads += took;
    ++bands;
    uploaded += bytes;
    // Strictly greater, so of equally slow bands the first one's row count is kept.
    if (took > slowest_band) {
        slowest_band = took;
        rows = band_rows;
    }
}

void ShowTimes::finish(pennon_platform::Duration total, pennon_platform::Duration submit, std::uint32_t width,
                       std::uint32_t height) {
    if (total < std::chrono::milliseconds(100)) return;
    const auto now = pennon_platform::now();
    // A clock that went backwards counts as inside the 10 s. Slow shows at 0, 4 and 12 s give a
    // line, a skip, then a line reporting 1 skipped.
    if (last_line && (now < *last_line || now - *last_line < std::chrono::seconds(10))) {
        ++skipped;
        return;
    }
    // Moved on even when warnings are off; `skipped` goes back to zero only once a line is
    // written.
    last_line = now;
    if (!pennon::log::enabled(kShowTimesTarget, pennon::log::Level::Warn)) return;
    PENNON_WARN(kShowTimesTarget,
                "Slow picture show: {:.0f} ms (uploads {:.0f} ms in {} bands, slowest {:.0f} ms for {} rows; submit "
                "{:.0f} ms), {}x{}, {:.1f} MB uploaded; {} more skipped since the last line",
                show_times_ms(total), show_times_ms(uploads), bands, show_times_ms(slowest_band), rows,
                show_times_ms(submit), width, height, static_cast<double>(uploaded) / 1e6, skipped);
    skipped = 0;
}

}  // namespace pennon_render_gpu
