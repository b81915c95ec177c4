#pragma once
// Textures for the debug windows' images, seen from a window: it hands over
// a named premultiplied RGBA image each frame it draws one and gets the
// toolkit's texture id back. The GUI renderer behind it (the desktop's GPU
// one, or a plain one in headless runs) keeps a texture per name, made again
// when the image's version changes and dropped after a frame that did not
// ask for it.
#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace pennon_debug_ui {

// Rows from the top, 4 bytes a pixel (red, green, blue, alpha), alpha premultiplied.
struct GuiImage {
    std::uint32_t width = 0, height = 0;
    std::span<const std::uint8_t> pixels;
};

class GuiTextures {
public:
    virtual ~GuiTextures() = default;
    // The texture under `name` for this frame's draws. The image is read
    // only when the name is new or `version` differs from the one its
    // texture was made from; an empty image (or one short of its size) gives
    // no texture, null.
    virtual ImTextureID texture(std::string_view name, const GuiImage& image, std::uint64_t version) = 0;
    // After a frame: the textures not asked for since the last call go.
    virtual void end_frame() = 0;
};

// A version no image has had yet, for a window that makes new pixels.
std::uint64_t new_image_version();

// The textures the windows of the current debug frame draw through, set by
// the frame for its length; none outside one (a bug).
GuiTextures& frame_textures();

class FrameTexturesScope {
public:
    explicit FrameTexturesScope(GuiTextures& textures);
    ~FrameTexturesScope();
    FrameTexturesScope(const FrameTexturesScope&) = delete;
    FrameTexturesScope& operator=(const FrameTexturesScope&) = delete;

private:
    GuiTextures* previous_;
};

}  // namespace pennon_debug_ui
