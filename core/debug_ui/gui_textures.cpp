/*
 * Keeps the current debug frame's texture source in one shared pointer, along with the counter
 * behind image versions. A FrameTexturesScope installs its source and puts the previous one back
 * when destroyed, so scopes may nest but must end in reverse order.
 */
#include "core/debug_ui/gui_textures.hpp"

#include "base/panic.hpp"

namespace pennon_debug_ui {

namespace {
GuiTextures* current_frame_textures = nullptr;
std::uint64_t last_image_version = 0;
}  // namespace

// Counts up before returning, so the first version is 1 and 0 is left as the starting value.
std::uint64_t new_image_version() { return ++last_image_version; }

GuiTextures& frame_textures() {
    if (current_frame_textures == nullptr) pennon::panic("debug window textures asked for outside a debug frame");
    return *current_frame_textures;
}

FrameTexturesScope::FrameTexturesScope(GuiTextures& textures) : previous_(current_frame_textures) {
    current_frame_textures = &textures;
}

FrameTexturesScope::~FrameTexturesScope() { current_frame_textures = previous_; }

}  // namespace pennon_debug_ui
