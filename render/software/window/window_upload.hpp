#pragma once
// Writing a finished CPU picture into the window's target: only the changed
// rectangles, clipped to picture and target, in bands of rows so that one write
// never needs a large staging area; a BGRA target gets red and blue swapped.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "render/software/backend/engine.hpp"

namespace pennon_render_software::hybrid {

enum class TargetFormat : std::uint8_t { Rgba8, Bgra8, Other };

// The window's picture as the presenter sees it.
class WindowTarget {
public:
    virtual ~WindowTarget() = default;
    // The device behind the target was lost; replace_lost_device makes a new one.
    virtual bool lost() const = 0;
    virtual void replace_lost_device() = 0;
    // The target was made anew (a new device, a new size) and holds nothing
    // until a whole picture is uploaded; `took_whole` once one is on its way.
    virtual bool needs_whole() const { return false; }
    virtual void took_whole() {}
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    virtual TargetFormat format() const = 0;
    virtual std::string_view format_name() const = 0;
    // `rows` rows of `width` pixels at (x, y), 4 bytes a pixel in the target's
    // format, rows back to back.
    virtual void write(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
                       std::span<const std::uint8_t> bytes) = 0;
    // Room in the target's own staging (a staging belt) for the same rows,
    // `pitch` bytes apart, filled in place of a write; empty: write() them.
    struct Staged {
        std::span<std::uint8_t> bytes;
        std::size_t pitch = 0;
    };
    virtual Staged stage(std::uint32_t /*x*/, std::uint32_t /*y*/, std::uint32_t /*width*/, std::uint32_t /*rows*/) {
        return {};
    }
    // The same rows put by `fill` straight into the staging the target's
    // writes go through (`pitch` bytes apart), so a converted picture is
    // written once; false when the target can't, and `fill` isn't called.
    using RowsFill = std::function<void(std::uint8_t* rows, std::size_t pitch)>;
    virtual bool write_with(std::uint32_t /*x*/, std::uint32_t /*y*/, std::uint32_t /*width*/, std::uint32_t /*rows*/,
                            const RowsFill& /*fill*/) {
        return false;
    }
    // Everything written since the last submit goes to the window.
    virtual void submit() = 0;
};

// The presenter's settings for a device.
struct UploadSettings {
    bool whole_rects = false;   // a rectangle in one write
    bool one_row_less = false;  // ... one row less when it is the whole picture
    bool cap_writes = false;    // at most 4 MiB a write
};

struct UploadStats {
    std::uint64_t bytes = 0;
    std::uint32_t largest_band = 0;  // rows
    std::uint32_t writes = 0;
};

// Rows of one write for a rectangle of that size.
std::uint32_t rows_per_write(const UploadSettings& settings, std::uint32_t rect_width, std::uint32_t rect_height,
                             bool whole_picture);

// Uploads the rectangles of a picture (premultiplied RGBA words, red in the low
// byte, `width` × `height`) into the target and submits. `said_format` keeps
// the one error line about an unusable target format.
UploadStats upload_picture(WindowTarget& target, const UploadSettings& settings, std::span<const std::uint32_t> pixels,
                           std::uint32_t width, std::uint32_t height, std::span<const engine::PixelRect> rects,
                           bool& said_format);

}  // namespace pennon_render_software::hybrid
