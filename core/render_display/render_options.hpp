#pragma once
// How one object is drawn into a frame: the three option sets callers use.
#include <cstdint>

namespace pennon_render_display {

struct RenderOptions {
    // An object that masks another is drawn only by its maskee's mask steps.
    bool skip_if_mask = true;
    // The object's transform goes on the stack around its drawing.
    bool push_transform = true;
    // With push_transform: the object's own matrix, else the identity.
    bool own_matrix = true;

    // One flag per byte, low byte first.
    std::uint32_t word() const {
        return std::uint32_t{skip_if_mask} | std::uint32_t{push_transform} << 8 | std::uint32_t{own_matrix} << 16;
    }
};

// A child drawn by its container, and the stage drawn by the player.
inline constexpr RenderOptions kChildOptions{true, true, true};
// The source of BitmapData.draw: its transform is already on the stack.
inline constexpr RenderOptions kDrawSourceOptions{true, false, true};
// A mask object drawn into its mask: its world matrix is already on the stack.
inline constexpr RenderOptions kMaskObjectOptions{false, true, false};

}  // namespace pennon_render_display
