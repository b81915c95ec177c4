#pragma once
// The record part every interactive kind (stage, both buttons, clips, text
// fields, text lines, loader displays) keeps after the shared base.
#include <cstdint>
#include <optional>

#include "core/display/display_object.hpp"

namespace pennon_display {

namespace interactive_flag {
inline constexpr std::uint8_t MOUSE_ENABLED = 1u << 0;
inline constexpr std::uint8_t DOUBLE_CLICK_ENABLED = 1u << 1;
// Kept by the focus tracker only.
inline constexpr std::uint8_t HAS_FOCUS = 1u << 2;
}  // namespace interactive_flag

struct InteractiveObjectBase : DisplayObjectBase {
    InteractiveObjectBase(Kind kind, SwfMovie movie) : DisplayObjectBase(kind, movie) {}

    // The AS3 contextMenu; null when unset.
    GcErased context_menu;
    std::optional<std::int32_t> tab_index;
    std::optional<bool> tab_enabled;
    // Unset: the stage's setting applies.
    std::optional<bool> focus_rect;
    std::uint8_t interactive_flags = interactive_flag::MOUSE_ENABLED;

    bool has_interactive(std::uint8_t f) const noexcept { return (interactive_flags & f) != 0; }
    void set_interactive(std::uint8_t f, bool on) noexcept {
        interactive_flags = on ? (interactive_flags | f) : (interactive_flags & ~f);
    }
    void trace(pennon_gc::Tracer& t) const {
        DisplayObjectBase::trace(t);
        t.visit(context_menu);
    }
};

}  // namespace pennon_display
