#pragma once
// Window events into the GUI: each event is answered at once (did the GUI take
// it, does it want a new frame) from the GUI's last frame, and queued for the
// next frame, where it is handed to the toolkit in order.
#include "desktop/gui/imgui/frame_requests.hpp"
#include "desktop/gui/imgui/gui_input.hpp"
#include "platform/clock.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct ImGuiContext;
struct SDL_Window;

namespace pennon_gui {

class GuiGlue {
public:
    struct Answer {
        bool consumed = false;
        bool repaint = false;
    };

    // The glue of the context's root viewport; textures larger than the side
    // are not asked of the device.
    GuiGlue(ImGuiContext* context, std::uint32_t max_texture_side);
    ~GuiGlue();
    GuiGlue(const GuiGlue&) = delete;
    GuiGlue& operator=(const GuiGlue&) = delete;

    Answer on_event(const SDL_Event& event);
    // The events gathered since the last call, for a screen of this size.
    GuiInput take_input(std::uint32_t width, std::uint32_t height, float pixels_per_point);
    // Hands the input to the context; call just before the toolkit's new frame.
    void begin_frame(const GuiInput& input);
    // After the frame: the IME's place and the text input switch (the
    // clipboard goes through the context's own calls).
    void handle_platform_output(SDL_Window* window);

    std::uint32_t max_texture_side() const { return max_texture_side_; }
    FrameRequests& requests() { return requests_; }
    ImGuiContext* context() const { return context_; }

private:
    ImGuiContext* context_;
    std::uint32_t max_texture_side_;
    pennon_platform::Instant created_at_;
    GuiInput pending_;
    FrameRequests requests_;
    // Buttons pressed and released within one frame: held down for that
    // frame and let go in the next, so the click is seen.
    std::uint8_t release_next_frame_ = 0;
    // Keys likewise (by scancode), so a quick tap is seen as a press.
    std::vector<int> keys_release_next_frame_;
    float pixels_per_point_ = 1.0f;
    std::string clipboard_;
    bool text_input_ = false;
};

}  // namespace pennon_gui
