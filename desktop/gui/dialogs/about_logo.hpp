#pragma once
// The product logo of the about window: a PNG built into the program,
// decoded once and handed to the window's GUI renderer under an id of its own.
#include <cstdint>
#include <span>
#include <vector>

namespace pennon_webgpu {
class Device;
class Queue;
}  // namespace pennon_webgpu

namespace pennon_gui {

class GuiRenderer;

// Far above the ids the renderer hands out itself (from 2 on).
inline constexpr std::uint64_t about_logo_texture = std::uint64_t{1} << 40;

// The file "about_logo.png" as built in.
extern const std::span<const std::uint8_t> about_logo_png;

struct AboutLogo {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // tightly packed rows
};
// Decoded on first use; null when the built-in file does not decode.
const AboutLogo* about_logo();

// The logo under `about_logo_texture`, for a renderer made anew.
void upload_about_logo(GuiRenderer& renderer, const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue);

}  // namespace pennon_gui
