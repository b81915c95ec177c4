#pragma once
// A caller's pixels that a backend's frame is written into as it is drawn:
// the raster thread, right after drawing a frame, writes the rectangles it
// rewrote into the target in the target's channel order and row stride, and
// notes them, so that whoever shows the target only sends what was written
// (no second pass over the frame on the thread that shows it). The target is
// read and written only under the framebuffer's lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/software/backend/engine.hpp"

namespace pennon_render_software::engine {

struct FrameTarget {
    std::uint8_t* pixels = nullptr;  // where the frame's top-left pixel goes
    std::size_t stride = 0;          // bytes from one row to the next
    std::uint32_t width = 0;         // the frame is clipped to width × height
    std::uint32_t height = 0;
    bool swap_red_blue = false;  // 32-bit words with red at bit 16 (else red in the low byte)
    // Rectangles written since taken, clipped; collapsed to their bounds past a few.
    std::vector<PixelRect> written;

    bool same_place(const FrameTarget& o) const {
        return pixels == o.pixels && stride == o.stride && width == o.width && height == o.height &&
               swap_red_blue == o.swap_red_blue;
    }
};

// Premultiplied RGBA words (red in the low byte) to the target's words; what
// is left of the alpha shows over black.
void write_target_row(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, bool swap_red_blue);

// Points the frame at `target` (none: at nothing), writes the whole frame into
// it and clears what it had noted. The caller holds the frame's lock.
void set_frame_target_locked(Framebuffer& frame, std::shared_ptr<FrameTarget> target);

// Writes those rectangles of the frame into its target, if it has one, and
// notes them there. Takes the frame's lock.
void write_drawn_to_target(Framebuffer& frame, std::span<const PixelRect> drawn);

}  // namespace pennon_render_software::engine
