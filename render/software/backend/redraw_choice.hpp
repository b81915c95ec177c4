#pragma once
// Whether a frame is redrawn not at all, partly (in its damaged rectangles) or
// whole: weighs the damage against how much of the picture and of the drawing
// it covers, the state of memory, and how well the strip cache keeps shape
// strips across whole frames.
#include "render/backend.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/software/backend/bands.hpp"
#include "render/software/backend/engine.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pennon_render_software {

// The record of the frame drawn last, with what it was drawn for.
struct LastDrawn {
    pennon_render::damage::DrawnFrame record;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t background = 0;
    std::uint8_t quality = 0;
};

struct RedrawInputs {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const pennon_render::damage::DrawnFrame* next = nullptr;  // this frame's record
    const LastDrawn* last = nullptr;                          // none: nothing to compare with
    std::uint32_t background = 0;
    std::uint8_t quality = 0;
    bool next_whole = false;  // taken from the backend
    bool resizing = false;
    bool partial_redraw = true;
    std::vector<pennon_render::damage::Rect> bitmap_rects;  // where changed bitmaps appear
    // Appends the damage of moved runs; asked only when the frames compare.
    std::function<void(std::vector<pennon_render::damage::Rect>&)> moved_seams;
    std::size_t threads = 1;
    engine::LinkMarks links;
    bool memory_short = false;
};

// Whether a frame with these inputs is compared with the last one drawn
// (else it is redrawn whole, whatever its record says).
bool compared(const LastDrawn* last, std::uint32_t width, std::uint32_t height, std::uint32_t background,
              std::uint8_t quality, bool resizing, bool partial_redraw, bool next_whole);

class RedrawChoice {
public:
    // Decides the frame's plan; consumes the commands.
    engine::Plan decide(const RedrawInputs& in, pennon_render::CommandList commands, pennon_render::RedrawStats& stats);

    // Strip-cache lookups and stores of a whole frame that didn't panic.
    void absorb_counts(std::uint32_t lookups, std::uint32_t stores);

    bool partial_unworthy = false;
    std::uint8_t whole_left = 0;
    std::uint32_t probe_count = 0;
    std::uint32_t probe_period = 120;
    bool churning = true;
    float churn_ratio = 1.0f;
    std::uint32_t churn_frames = 0;
    std::uint8_t warmup = 0;

    static constexpr std::uint32_t kFirstProbePeriod = 120;
    static constexpr std::uint32_t kLongestProbePeriod = 960;
};

}  // namespace pennon_render_software
