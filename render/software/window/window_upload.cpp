/*
 * Copies the changed rectangles of a CPU picture into a window target, converting pixels where the
 * target's byte order differs. upload_picture clips each rectangle, asks rows_per_write how many
 * rows go into one write, and offers every band to the target's cheapest path first: its own
 * staging, then the picture's bytes as they are, then a fill callback, and last a local buffer.
 * window_convert_row does the conversion for whichever path needs it. One submit at the end sends
 * all the bands, and the caller's flag limits the format error to one line.
 */
#include "render/software/window/window_upload.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/log.hpp"

namespace pennon_render_software::hybrid {

namespace {
constexpr std::string_view kWindowUploadTarget = "pennon_render_software::hybrid";
constexpr std::uint32_t kBandRows = 64;
constexpr std::uint64_t kWriteCap = std::uint64_t{4} << 20;

// One row of RGBA words (red in the low byte) as the target's bytes.
void window_convert_row(const std::uint32_t* src, std::uint8_t* dst, std::uint32_t w, TargetFormat format) {
    // On a little-endian machine a word with red in its low byte already lies in memory as R, G,
    // B, A, so the row is a plain copy.
    if (format == TargetFormat::Rgba8 && std::endian::native == std::endian::little) {
        std::memcpy(dst, src, std::size_t{w} * 4);
        return;
    }
    if (format == TargetFormat::Bgra8 && std::endian::native == std::endian::little) {
        // Red and blue swapped four words at a time (the compiler left the word
        // loop scalar, a few ms a frame of a full-screen window), then a word at a time.
        std::uint32_t i = 0;
#if defined(__SSE2__)
        // keep holds green and alpha in place, while low picks the byte that moves between bits 0
        // and 16. The loads and stores are the unaligned ones, as neither pointer is promised to
        // be on a 16-byte boundary.
        const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
        for (; i + 4 <= w; i += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i q = _mm_or_si128(
                _mm_and_si128(p, keep),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low), _mm_slli_epi32(_mm_and_si128(p, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + std::size_t{i} * 4), q);
        }
#endif
        // Takes the words left over from the groups of four, or the whole row without SSE2: of 10
        // words, 8 go above and 2 here. 0xFF332211 becomes 0xFF112233, in memory 33 22 11 FF,
        // which is B, G, R, A.
        for (; i < w; ++i) {
            const std::uint32_t p = src[i];
            const std::uint32_t q = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            std::memcpy(dst + std::size_t{i} * 4, &q, 4);
        }
        return;
    }
    // Shifts pick the bytes by value, so this works in either byte order. Whatever isn't Rgba8 is
    // written as BGRA; upload_picture turns Other away beforehand.
    for (std::uint32_t i = 0; i < w; ++i) {
        const std::uint32_t p = src[i];
        const bool rgba = format == TargetFormat::Rgba8;
        dst[i * 4 + 0] = static_cast<std::uint8_t>(rgba ? p : p >> 16);
        dst[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        dst[i * 4 + 2] = static_cast<std::uint8_t>(rgba ? p >> 16 : p);
        dst[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
    }
}
}  // namespace

std::uint32_t rows_per_write(const UploadSettings& settings, std::uint32_t rect_width, std::uint32_t rect_height,
                             bool whole_picture) {
    std::uint32_t rows = kBandRows;
    if (settings.whole_rects) {
        rows = rect_height;
        // A picture of 1080 rows goes as 1079 and then 1. A single row stays whole, as zero rows
        // would be no write at all.
        if (settings.one_row_less && whole_picture && rows > 1) --rows;
    }
    if (settings.cap_writes) {
        // A row of 1920 pixels is 7680 bytes, so 4 MiB holds 546 of them. A row wider than the cap
        // still goes as one row. The width must not be zero when the cap is on; upload_picture
        // skips empty rectangles before it asks.
        const std::uint64_t capped = std::max<std::uint64_t>(kWriteCap / (std::uint64_t{rect_width} * 4), 1);
        rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, capped));
    }
    // upload_picture steps by this number, and a step of zero would never end.
    return std::max<std::uint32_t>(rows, 1);
}

UploadStats upload_picture(WindowTarget& target, const UploadSettings& settings, std::span<const std::uint32_t> pixels,
                           std::uint32_t width, std::uint32_t height, std::span<const engine::PixelRect> rects,
                           bool& said_format) {
    UploadStats stats;
    if (target.lost()) {
        // This call uploads nothing, and its empty stats show the caller that the picture isn't in
        // the new device.
        target.replace_lost_device();
        return stats;
    }
    const TargetFormat format = target.format();
    if (format == TargetFormat::Other) {
        if (!said_format) {
            said_format = true;
            PENNON_ERROR(kWindowUploadTarget, "Can't upload the picture into a {} target", target.format_name());
        }
        return stats;
    }
    // The product is taken in size_t, so a large picture can't wrap it. Too few pixels end the
    // call without a write or a submit.
    if (pixels.size() < std::size_t{width} * height) return stats;
    const std::uint32_t tw = target.width();
    const std::uint32_t th = target.height();
    std::vector<std::uint8_t> band;
    for (const auto& r : rects) {
        // Clip to the picture and to the target.
        const std::uint32_t x0 = std::min({r.x, width, tw});
        const std::uint32_t y0 = std::min({r.y, height, th});
        // The sums are 64-bit so that a rectangle reaching past the 32-bit range is cut, not
        // wrapped round. With a picture 800 wide and a target 640 wide, x 600 and width 100 give
        // 600 to 640.
        const std::uint64_t x_end = std::min<std::uint64_t>({std::uint64_t{r.x} + r.width, width, tw});
        const std::uint64_t y_end = std::min<std::uint64_t>({std::uint64_t{r.y} + r.height, height, th});
        if (x_end <= x0 || y_end <= y0) continue;
        const auto w = static_cast<std::uint32_t>(x_end - x0);
        const auto h = static_cast<std::uint32_t>(y_end - y0);
        const bool whole_picture = x0 == 0 && y0 == 0 && w == width && h == height;
        const std::uint32_t rows = rows_per_write(settings, w, h, whole_picture);
        for (std::uint32_t y = y0; y < y0 + h; y += rows) {
            // The last band takes what is left: 150 rows in steps of 64 go as 64, 64 and 22.
            const std::uint32_t n = std::min(rows, y0 + h - y);
            const std::size_t row_bytes = std::size_t{w} * 4;
            auto staged = target.stage(x0, y, w, n);
            std::uint8_t* out = staged.bytes.data();
            std::size_t pitch = staged.pitch;
            // A full-width rectangle starts at x 0 and has no gap between its rows, so the
            // picture's memory can be handed over without a copy. A narrower one would drag in
            // pixels from outside the rectangle.
            if (staged.bytes.empty() && format == TargetFormat::Rgba8 && std::endian::native == std::endian::little &&
                w == width) {
                // Whole rows of an RGBA target are the picture's own bytes, back to back.
                const auto* first = reinterpret_cast<const std::uint8_t*>(pixels.data() + std::size_t{y} * width);
                target.write(x0, y, w, n, {first, row_bytes * n});
                stats.bytes += row_bytes * n;
                stats.largest_band = std::max(stats.largest_band, n);
                ++stats.writes;
                continue;
            }
            const auto convert = [&](std::uint8_t* rows_out, std::size_t rows_pitch) {
                for (std::uint32_t row = 0; row < n; ++row)
                    window_convert_row(pixels.data() + std::size_t{y + row} * width + x0,
                                       rows_out + std::size_t{row} * rows_pitch, w, format);
            };
            // A false answer means the callback wasn't run, so the conversion below is the first
            // for this band.
            if (staged.bytes.empty() && target.write_with(x0, y, w, n, convert)) {
                stats.bytes += row_bytes * n;
                stats.largest_band = std::max(stats.largest_band, n);
                ++stats.writes;
                continue;
            }
            if (staged.bytes.empty()) {
                // Resized for each band because write gets the whole vector, and a shorter last
                // band must not carry old rows along.
                band.resize(row_bytes * n);
                out = band.data();
                pitch = row_bytes;
            }
            convert(out, pitch);
            if (staged.bytes.empty()) target.write(x0, y, w, n, band);
            // Counts pixel bytes, without the padding a staging pitch may add.
            stats.bytes += row_bytes * n;
            stats.largest_band = std::max(stats.largest_band, n);
            ++stats.writes;
        }
    }
    target.submit();
    return stats;
}

}  // namespace pennon_render_software::hybrid
