#pragma once
// What a display object window keeps between GUI frames: only what the user
// set and the handles; everything shown is read again from the object.
#include <cstdint>
#include <optional>
#include <string>

#include "core/debug/debug_handle.hpp"
#include "core/debug/highlight_palette.hpp"
#include "memory/admission.hpp"
#include "render/view_types.hpp"
#include "swf/value_types.hpp"

namespace pennon_core {

using TwipsRect = swf::Rectangle<swf::Twips>;

// A snapshot of the object: premultiplied RGBA rows from the top, its
// buffer admitted by the memory budget when it was taken; its texture is
// made from the pixels of its version.
struct RenderedPreview {
    pennon_memory::admission::Buffer<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    std::uint64_t version = 0;
};

enum class Panel : std::uint8_t { Position, Display, Children, Interactive, KindSpecific, Preview };

struct DisplayObjectWindow {
    Panel panel = Panel::Position;
    bool debug_rect_visible = false;
    RgbColor debug_rect_color = next_window_color();
    // Set again by the body each frame; the manager clears it before drawing.
    std::optional<DisplayObjectHandle> hovered_object;
    std::optional<TwipsRect> hovered_bounds;
    std::string search;
    float preview_scale = 1.0f;
    std::uint32_t preview_max_size = 4096;
    std::optional<pennon_render::StageQuality> preview_quality;
    std::optional<RenderedPreview> rendered_preview;
    std::optional<std::uint16_t> frame_scroll_target;
    bool track_current_frame = false;
    std::string html_text_buffer;
};

}  // namespace pennon_core
