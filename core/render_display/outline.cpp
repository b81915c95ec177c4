// Rectangle outlines (focus highlights, debug-window boxes), and whether an
// object is drawn as part of the stage.
#include <algorithm>
#include <climits>

#include "core/display/display_object.hpp"
#include "core/display/kinds.hpp"
#include "core/render_display/render_frame.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {

namespace {

// A unit rectangle scaled by the matrix: a width of 40 twips at 20 twips per pixel gives m.a = 2.
// Width and height come in 64 bits because they are differences of two 32-bit edges, which can
// exceed 32 bits.
void bar(pennon_render::CommandList& list, swf::Color color, std::int32_t x, std::int32_t y, std::int64_t w,
         std::int64_t h) {
    pennon_render::Matrix m;
    m.a = static_cast<float>(static_cast<double>(w) / swf::Twips::kTwipsPerPixel);
    m.d = static_cast<float>(static_cast<double>(h) / swf::Twips::kTwipsPerPixel);
    m.tx = swf::Twips{x};
    m.ty = swf::Twips{y};
    list.draw_rect(color, m);
}

// Parents of these kinds have their render list checked by is_in_stage_render_list; a parent of
// another kind ends its climb with true.
bool holds_children(pennon_display::Kind k) {
    using pennon_display::Kind;
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}

}  // namespace

void RenderContext::draw_rect_outline(swf::Color color, const swf::Rectangle<swf::Twips>& rect,
                                      std::int32_t thickness) {
    // An invalid rectangle never meets the matrix, which would turn the marker value into an
    // ordinary coordinate; its four equal edges give zero width and height.
    std::int32_t left = pennon_display::kInvalidEdge, right = left, top = left, bottom = left;
    if (rect.x_min.get() != pennon_display::kInvalidEdge) {
        const auto box = transform_stack.transform().matrix * rect;
        left = box.x_min.get();
        right = box.x_max.get();
        top = box.y_min.get();
        bottom = box.y_max.get();
    }
    // The list itself leaves them out while two or more maskers are in progress.
    const std::int64_t width = std::int64_t{right} - left, height = std::int64_t{bottom} - top;
    // The bottom and right bars start inside the box so that they end on its edge: right = 200
    // with thickness 20 starts at 180.
    const auto inset = [&](std::int32_t edge) {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t{edge} - thickness, INT32_MIN, INT32_MAX));
    };
    bar(commands, color, left, top, width, thickness);
    bar(commands, color, left, inset(bottom), width, thickness);
    bar(commands, color, left, top, thickness, height);
    bar(commands, color, inset(right), top, thickness, height);
}

// Climbs from the object to the stage and fails at the first parent whose render list lacks the
// child it came from. Being in the direct parent's list is not enough: a hidden link higher up
// also gives false. An object without a parent counts as listed.
bool is_in_stage_render_list(const pennon_display::DisplayObject& o) {
    pennon_display::DisplayObject at = o;
    while (true) {
        const auto& parent = at.base().parent;
        if (!parent || !holds_children(parent->kind())) return true;
        const auto* children = pennon_display::container_of(*parent);
        if (!children) return true;
        const auto list = children->render_list();
        if (std::none_of(list->begin(), list->end(), [&](const auto& c) { return c == at; })) return false;
        if (parent->kind() == pennon_display::Kind::Stage) return true;
        at = *parent;
    }
}

}  // namespace pennon_render_display
