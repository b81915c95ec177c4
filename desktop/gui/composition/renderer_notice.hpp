#pragma once
// The "Adjusting renderer…" notice: raised when the movie's renderer changes
// course (or the device is replaced), settled by the first picture presented
// after the raising frame, shown for at least 1.5 s and at most 10 s, then
// faded out over 0.3 s.
#include "platform/clock.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

struct ImGuiContext;

namespace pennon_gui::renderer_notice {

struct Notice {
    std::optional<pennon_platform::Instant> notice_raised_at, notice_settled_at;
    bool notice_raised_now = false;
    std::uint32_t last_renderer_change = 0;

    void raise(pennon_platform::Instant now);
    // A renderer change seen in this frame: a newer generation raises the
    // notice and logs "Notice: Adjusting renderer ({})" with its description.
    void see_change(std::uint32_t generation, std::string_view describe, pennon_platform::Instant now);
    // After a presented frame.
    void settle(pennon_platform::Instant now);
    // Its opacity now, 0 to 1; none once it is gone.
    std::optional<float> opacity(pennon_platform::Instant now) const;
};

// Draws the notice at the top right of the main movie's area (GUI points:
// left, top, right, bottom) at the opacity, and asks for another frame.
void show(ImGuiContext* context, float area_right, float area_top, float opacity);

}  // namespace pennon_gui::renderer_notice
