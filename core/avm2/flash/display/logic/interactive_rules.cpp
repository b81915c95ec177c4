/*
 * Converts tab index, focus rectangle, drag bounds and pixel snapping between script values and
 * stored ones. The tab index and focus rectangle functions first go through a checked cast, so an
 * object that is not interactive ignores writes and reads as none. The drag and snapping helpers
 * are pure conversions that touch no object.
 */
#include "core/avm2/flash/display/logic/interactive_rules.hpp"

#include <algorithm>
#include <array>

#include "core/display/interactive_base.hpp"

namespace pennon_core::avm2::flash::display {

namespace {

pennon_display::InteractiveObjectBase* interactive(const DisplayObject& o) {
    // The downcast below is valid only after this check, so callers must handle null.
    if (!o.is_interactive()) return nullptr;
    return &static_cast<pennon_display::InteractiveObjectBase&>(o.base_mut());
}

// A name's position is its stored code; reordering the table changes what existing codes mean.
constexpr std::array<std::string_view, 3> kSnapping = {"always", "auto", "never"};

}  // namespace

ApiResult<void> set_tab_index(const DisplayObject& o, std::int32_t value) {
    auto* i = interactive(o);
    if (!i) return {};
    // Range is checked after the cast: −5 fails on an interactive object but is silently ignored
    // on any other.
    if (value < -1) return std::unexpected(error_2027("tabIndex", value));
    if (value == -1) i->tab_index.reset();
    else i->tab_index = value;
    return {};
}

std::optional<std::int32_t> tab_index(const DisplayObject& o) {
    auto* i = interactive(o);
    if (!i) return std::nullopt;
    return i->tab_index.value_or(-1);
}

void set_focus_rect(const DisplayObject& o, FocusRectValue v) {
    auto* i = interactive(o);
    if (!i) return;
    switch (v) {
        case FocusRectValue::True: i->focus_rect = true; break;
        case FocusRectValue::Null: i->focus_rect.reset(); break;
        case FocusRectValue::False:
        case FocusRectValue::Other: i->focus_rect = false; break;
    }
}

std::optional<bool> focus_rect(const DisplayObject& o) {
    auto* i = interactive(o);
    return i ? i->focus_rect : std::nullopt;
}

Rect drag_constraint(const std::optional<PixelRect>& bounds) noexcept {
    if (!bounds) return pennon_display::invalid_rect();
    // The far edge is summed in pixels before conversion: x 0.03 and width 0.03 give 0 and 1
    // twips. A width of −4 at x 10 gives 200 and 120, which min and max put in order.
    const std::int32_t x1 = pixels_to_twips(bounds->x), x2 = pixels_to_twips(bounds->x + bounds->width);
    const std::int32_t y1 = pixels_to_twips(bounds->y), y2 = pixels_to_twips(bounds->y + bounds->height);
    return Rect{swf::Twips{std::min(x1, x2)}, swf::Twips{std::max(x1, x2)}, swf::Twips{std::min(y1, y2)},
                swf::Twips{std::max(y1, y2)}};
}

std::optional<std::uint8_t> pixel_snapping_from_name(pennon_wstr::WStr text) noexcept {
    for (std::size_t i = 0; i < kSnapping.size(); ++i) {
        const auto name = kSnapping[i];
        if (text.len() != name.size()) continue;
        bool same = true;
        for (std::uint32_t k = 0; k < text.len() && same; ++k) same = text.at(k) == static_cast<unsigned char>(name[k]);
        if (same) return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

std::string_view pixel_snapping_name(std::uint8_t code) noexcept {
    // A code outside the table reads as "auto".
    return code < kSnapping.size() ? kSnapping[code] : "auto";
}

}  // namespace pennon_core::avm2::flash::display
