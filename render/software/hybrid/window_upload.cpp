/*
 * Copies the given rectangles of a CPU picture into a window target, repacking 32-bit pixels into
 * the target's byte order one band of rows at a time. A lost device, a target format it can't fill
 * or too few pixels end the upload before any write, and the statistics stay at zero. Otherwise
 * each rectangle is clipped, split by the row count that the settings give for its size, and
 * written band after band. A single submit follows the last band.
 */
#include "render/software/hybrid/window_upload.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log.hpp"

namespace pennon_render_software::hybrid {

namespace {
constexpr std::string_view kTarget = "pennon_render_software::hybrid";
constexpr std::uint32_t kBandRows = 64;
constexpr std::uint64_t kWriteCap = std::uint64_t{4} << 20;
}  // namespace

// The width must not be 0, because the cap divides by it; the upload skips empty rectangles before
// asking. With whole rectangles and the cap on, 1920 x 1080 allows 4194304 / 7680 = 546 rows, so
// the rectangle goes out as 546 and then 534 rows.
std::uint32_t rows_per_write(const UploadSettings& settings, std::uint32_t rect_width, std::uint32_t rect_height,
                             bool whole_picture) {
    std::uint32_t rows = kBandRows;
    if (settings.whole_rects) {
        rows = rect_height;
        // Only a full picture is split this way: 1080 rows become a write of 1079 and a write of
        // 1. A picture one row high stays whole.
        if (settings.one_row_less && whole_picture && rows > 1) --rows;
    }
    if (settings.cap_writes) {
        const std::uint64_t capped = std::max<std::uint64_t>(kWriteCap / (std::uint64_t{rect_width} * 4), 1);
        rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, capped));
    }
    // The upload loop advances by this number, so 0 would never end.
    return std::max<std::uint32_t>(rows, 1);
}

UploadStats upload_picture(WindowTarget& target, const UploadSettings& settings, std::span<const std::uint32_t> pixels,
                           std::uint32_t width, std::uint32_t height, std::span<const engine::PixelRect> rects,
                           bool& said_format) {
    UploadStats stats;
    if (target.lost()) {
        target.replace_lost_device();
        return stats;
    }
    const TargetFormat format = target.format();
    if (format == TargetFormat::Other) {
        if (!said_format) {
            said_format = true;
            PENNON_ERROR(kTarget, "Can't upload the picture into a {} target", target.format_name());
        }
        return stats;
    }
    if (pixels.size() < std::size_t{width} * height) return stats;
    const std::uint32_t tw = target.width();
    const std::uint32_t th = target.height();
    std::vector<std::uint8_t> band;
    for (const auto& r : rects) {
        // Clip to the picture and to the target.
        const std::uint32_t x0 = std::min({r.x, width, tw});
        const std::uint32_t y0 = std::min({r.y, height, th});
        // Added in 64 bits, since x 10 with width 4294967295 would wrap to 9 in 32 bits and the
        // rectangle would be lost.
        const std::uint64_t x_end = std::min<std::uint64_t>({std::uint64_t{r.x} + r.width, width, tw});
        const std::uint64_t y_end = std::min<std::uint64_t>({std::uint64_t{r.y} + r.height, height, th});
        if (x_end <= x0 || y_end <= y0) continue;
        const auto w = static_cast<std::uint32_t>(x_end - x0);
        const auto h = static_cast<std::uint32_t>(y_end - y0);
        const bool whole_picture = x0 == 0 && y0 == 0 && w == width && h == height;
        const std::uint32_t rows = rows_per_write(settings, w, h, whole_picture);
        for (std::uint32_t y = y0; y < y0 + h; y += rows) {
            const std::uint32_t n = std::min(rows, y0 + h - y);
            // The buffer is reused between bands and resized for each, so a shorter last band
            // carries no stale rows and its size is the true byte count.
            band.resize(std::size_t{w} * n * 4);
            for (std::uint32_t row = 0; row < n; ++row) {
                const std::uint32_t* src = pixels.data() + std::size_t{y + row} * width + x0;
                std::uint8_t* dst = band.data() + std::size_t{row} * w * 4;
                // Red sits in a pixel's lowest byte. 0x80402010 is written as 10 20 40 80 here,
                // and as 40 20 10 80 in the other branch, which swaps red and blue.
                if (format == TargetFormat::Rgba8) {
                    for (std::uint32_t i = 0; i < w; ++i) {
                        const std::uint32_t p = src[i];
                        dst[i * 4 + 0] = static_cast<std::uint8_t>(p);
                        dst[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
                        dst[i * 4 + 2] = static_cast<std::uint8_t>(p >> 16);
                        dst[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
                    }
                } else {
                    for (std::uint32_t i = 0; i < w; ++i) {
                        const std::uint32_t p = src[i];
                        dst[i * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
                        dst[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
                        dst[i * 4 + 2] = static_cast<std::uint8_t>(p);
                        dst[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
                    }
                }
            }
            target.write(x0, y, w, n, band);
            stats.bytes += band.size();
            stats.largest_band = std::max(stats.largest_band, n);
            ++stats.writes;
        }
    }
    target.submit();
    return stats;
}

}  // namespace pennon_render_software::hybrid
