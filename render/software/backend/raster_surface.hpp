#pragma once
// The CPU renderer's owned pixel surface: premultiplied RGBA8 (bytes R, G, B, A
// per pixel), rows top to bottom, each exactly width × 4 bytes, width and height
// non-zero and the width below 2^29. The pixels are held as 32-bit words (R in
// the low byte) so that a surface and a strip-rasterizer pixmap of the same size
// turn into each other without copying.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pennon_render_software::raster {

// Widths from here on are refused.
inline constexpr std::uint32_t WIDTH_LIMIT = std::uint32_t{1} << 29;

class Surface {
public:
    // A transparent surface; none when a side is 0, the width is 2^29 or more,
    // or memory can't be had even after the emergency reserve (that last case
    // is noted with the memory admission).
    static std::optional<Surface> zeroed(std::uint32_t width, std::uint32_t height);
    // Takes the words over; none when the sizes don't hold or the count isn't
    // width × height.
    static std::optional<Surface> from_pixels(std::uint32_t width, std::uint32_t height,
                                              std::vector<std::uint32_t> pixels);
    // Copies bytes (width × height × 4 of them, else none).
    static std::optional<Surface> from_bytes(std::uint32_t width, std::uint32_t height,
                                             std::span<const std::uint8_t> bytes);

    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::size_t byte_len() const noexcept { return pixels_.size() * 4; }

    std::span<std::uint8_t> data() noexcept {
        return {reinterpret_cast<std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
    }
    std::span<const std::uint8_t> data() const noexcept {
        return {reinterpret_cast<const std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
    }
    std::span<std::uint32_t> pixels() noexcept { return pixels_; }
    std::span<const std::uint32_t> pixels() const noexcept { return pixels_; }
    // Gives the words up; the surface is left empty and must not be used again.
    std::vector<std::uint32_t> take_pixels() && noexcept { return std::move(pixels_); }

    // The tint routine: writes the source pixels under the colour transform
    // (multipliers raw / 256, adds raw / 255, order r, g, b, a) into the
    // destination; the pixel count is the smaller byte length / 4. Any length.
    static void tint_into(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                          const std::array<float, 4>& mult, const std::array<float, 4>& add);

private:
    Surface(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels) noexcept
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Whether big bitmaps drawn with colour added are tinted pixel by pixel rather
// than through tables ("PENNON_TINT_TABLES" exactly "0"); read and logged once.
bool tint_tables_off();
// The switch's reading of a value (null when unset): only exactly "0" turns tables off.
bool tint_tables_off_for(const char* value) noexcept;

}  // namespace pennon_render_software::raster
