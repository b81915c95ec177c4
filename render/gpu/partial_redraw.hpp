#pragma once
// Drawing only what changed: the frame key compared between frames, the reasons
// a frame is drawn whole, the plan of a frame, and the check of a partly drawn
// frame against the same frame drawn whole.
#include "render/backend.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/gpu/readback.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

namespace reason {
inline constexpr std::uint16_t kSize = 0x0001;
inline constexpr std::uint16_t kQuality = 0x0002;
inline constexpr std::uint16_t kLost = 0x0004;
// The target is another texture than the one the last frame was drawn into.
inline constexpr std::uint16_t kTarget = 0x0008;
inline constexpr std::uint16_t kOutOfMemory = 0x0080;
inline constexpr std::uint16_t kMismatch = 0x0100;
inline constexpr std::uint16_t kSetting = 0x0200;
inline constexpr std::uint16_t kResizing = 0x0400;
inline constexpr std::uint16_t kClear = 0x0800;
inline constexpr std::uint16_t kKey = 0x1000;
inline constexpr std::uint16_t kFirst = 0x2000;
}  // namespace reason

struct FrameKey {
    pennon_webgpu::TextureFormat format = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::array<std::uint8_t, 4> clear{};
    std::uint32_t viewport_width = 0, viewport_height = 0;
    std::uint32_t surface_width = 0, surface_height = 0;
    std::uint32_t sample_count = 1;
    std::uint8_t quality = 0;
    // The target texture's never-reused id.
    std::uint64_t target = 0;
    bool operator==(const FrameKey&) const = default;
};

// The reasons this frame adds to the pending ones for a whole redraw.
std::uint16_t setup_invalidations(std::uint16_t pending, bool resizing, const FrameKey* last, const FrameKey& now);

// The record of the last frame drawn with damage tracking.
struct LastDrawn {
    pennon_render::damage::DrawnFrame frame;
    FrameKey key;
};

struct FramePlan {
    enum class Kind : std::uint8_t { Whole, Nothing, Rects };
    Kind kind = Kind::Whole;
    std::vector<pennon_render::damage::Rect> rects;
    // Per kept top-level command, the rectangles it touches (bit i: rectangle i).
    std::vector<std::uint8_t> hints;
    // The whole list, kept to check a frame not drawn whole.
    std::optional<pennon_render::CommandList> verify;
};

// A partly drawn frame's target and the same frame drawn whole, copied into
// readback buffers by the frame's submission.
struct RedrawCheck {
    std::unique_ptr<PooledReadback> drawn, whole;
    std::vector<pennon_render::PixelRegion> regions;
    BufferDimensions dimensions;
};

enum class CheckOutcome : std::uint8_t { Passed, Differs, NotDone };

// Compares both pictures once `index` is done, within the viewport; logs a difference.
CheckOutcome redraw_check_passes(Descriptors& descriptors, RedrawCheck check, pennon_webgpu::SubmissionIndex index,
                                 std::uint32_t viewport_width, std::uint32_t viewport_height);

}  // namespace pennon_render_gpu
