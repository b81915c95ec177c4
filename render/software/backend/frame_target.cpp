/*
 * Mirrors drawn rectangles of a frame into a caller's buffer and notes where it wrote. Both ways
 * in go through write_rect, which clips to the smaller of frame and target, copies row by row with
 * write_target_row and keeps the noted list short. Neither copies unless the pixel count equals
 * the frame's width times height, since rows are found from those.
 */
#include "render/software/backend/frame_target.hpp"

#include <algorithm>
#include <mutex>

namespace pennon_render_software::engine {

namespace {

// More rectangles than this between two takes become their bounds.
constexpr std::size_t kMostWritten = 16;

void write_rect(const Framebuffer& frame, FrameTarget& target, const PixelRect& r) {
    const std::uint32_t w_max = std::min(frame.width, target.width);
    const std::uint32_t h_max = std::min(frame.height, target.height);
    // Tested before the subtractions below, which would wrap for a start past the edge. At width
    // 800, x 790 and width 20 leave 10.
    if (r.x >= w_max || r.y >= h_max) return;
    const std::uint32_t w = std::min(r.width, w_max - r.x);
    const std::uint32_t h = std::min(r.height, h_max - r.y);
    if (w == 0 || h == 0) return;
    for (std::uint32_t y = r.y; y < r.y + h; ++y) {
        const std::uint32_t* src = frame.pixels.data() + std::size_t{y} * frame.width + r.x;
        auto* dst = reinterpret_cast<std::uint32_t*>(target.pixels + std::size_t{y} * target.stride) + r.x;
        write_target_row(src, dst, w, target.swap_red_blue);
    }
    auto& written = target.written;
    if (written.size() < kMostWritten) {
        written.push_back(PixelRect{r.x, r.y, w, h});
        return;
    }
    // The 17th rectangle folds the 16 noted ones and itself into one: {0,0,10,10} and
    // {50,20,10,10} would give {0,0,60,30}.
    std::uint32_t x0 = r.x, y0 = r.y, x1 = r.x + w, y1 = r.y + h;
    for (const PixelRect& o : written) {
        x0 = std::min(x0, o.x);
        y0 = std::min(y0, o.y);
        x1 = std::max(x1, o.x + o.width);
        y1 = std::max(y1, o.y + o.height);
    }
    written.assign(1, PixelRect{x0, y0, x1 - x0, y1 - y0});
}

}  // namespace

void write_target_row(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, bool swap_red_blue) {
    if (!swap_red_blue) {
        std::copy_n(src, n, dst);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = src[i];
        // Alpha and green stay, red and blue trade places: 0x80112233 becomes 0x80332211.
        dst[i] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
    }
}

void set_frame_target_locked(Framebuffer& frame, std::shared_ptr<FrameTarget> target) {
    frame.target = std::move(target);
    if (!frame.target) return;
    frame.target->written.clear();
    if (frame.pixels.size() != std::size_t{frame.width} * frame.height) return;
    write_rect(frame, *frame.target, PixelRect{0, 0, frame.width, frame.height});
    frame.target->written.clear();
}

void write_drawn_to_target(Framebuffer& frame, std::span<const PixelRect> drawn) {
    if (drawn.empty()) return;
    std::lock_guard lock(frame.lock);
    if (!frame.target || frame.pixels.size() != std::size_t{frame.width} * frame.height) return;
    for (const PixelRect& r : drawn) write_rect(frame, *frame.target, r);
}

}  // namespace pennon_render_software::engine
