#pragma once
// What a drawn frame shows of a text field's caret and selection: the pixel
// columns of the field's first line that are dark over its whole height. A
// caret is one such column; a selection's highlight a run as wide as its text.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/display/focus_tracker.hpp"
#include "core/display/ops.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/edit_text_object.hpp"

namespace pennon_loading::testing {

// Where a field at the stage's origin, unscaled, draws its first line and its
// caret, in stage pixels.
struct FieldPlaces {
    int line_top = 0, line_bottom = 0;
    std::optional<int> caret_x;
};

inline FieldPlaces field_places(const pennon_text::EditTextData& e, double field_x = 0, double field_y = 0) {
    FieldPlaces p;
    const auto m = e.layout_to_local_matrix();
    if (!e.layout().lines.empty()) {
        const auto& b = e.layout().lines[0].bounds;
        p.line_top = static_cast<int>((m.ty + b.y_min) / 20 + field_y);
        p.line_bottom = static_cast<int>((m.ty + b.y_max) / 20 + field_y);
    }
    if (const auto c = e.caret_layout_box(); c && e.selection() && e.selection()->from == e.selection()->to) {
        p.caret_x = static_cast<int>((m.tx + c->x_min) / 20 + field_x);
        p.line_top = static_cast<int>((m.ty + c->y_min) / 20 + field_y);
        p.line_bottom = static_cast<int>((m.ty + c->y_max) / 20 + field_y);
    }
    return p;
}

// The columns in [x0, x1) dark (green below 100) both just inside the top
// and the bottom of the rows [top, bottom) of an r, g, b, a frame `width`
// pixels wide: glyphs stay clear of a line's top and bottom, a caret and a
// highlight run its whole height.
inline std::vector<int> dark_columns(const std::vector<std::uint8_t>& rgba, std::uint32_t width, int x0, int x1,
                                     int top, int bottom) {
    std::vector<int> out;
    const int height = static_cast<int>(rgba.size() / 4 / width);
    const int rows[2] = {top + 1, bottom - 2};
    if (rows[0] >= rows[1] || rows[0] < 0 || rows[1] >= height) return out;
    auto dark = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 1] < 100; };
    for (int x = std::max(x0, 0); x < std::min<int>(x1, static_cast<int>(width)); ++x)
        if (dark(x, rows[0]) && dark(x, rows[1])) out.push_back(x);
    return out;
}

// What the next frame shows on the first text field of the root clip: the
// caret's columns (dark columns beside where the caret stands) and the
// highlighted ones, inside the field's border.
struct ShownFocus {
    std::size_t caret = 0, highlighted = 0;
    bool has_text_focus = false;
};

inline ShownFocus next_frame_focus(Headless& h, int field_width) {
    h.step();
    const auto frame = h.render();
    ShownFocus s;
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
        if (!root) return;
        pennon_text::EditTextData* e = nullptr;
        for (const auto& child : *pennon_display::container_of(*root)->render_list())
            if ((e = pennon_timeline::edit_text_of(child))) break;
        if (!e) return;
        s.has_text_focus = e->has_text_focus();
        const auto places = field_places(*e);
        for (int x : dark_columns(frame, h.width(), 2, field_width - 2, places.line_top, places.line_bottom)) {
            if (places.caret_x && x >= *places.caret_x - 1 && x <= *places.caret_x + 1) ++s.caret;
            else ++s.highlighted;
        }
    });
    return s;
}

// The field over one second of frames, a tenth of a second (and a frame) apart:
// in how many the caret showed and in how many not, and the widest highlight.
struct WatchedFocus {
    int caret_on = 0, caret_off = 0;
    std::size_t highlighted = 0, caret_columns = 0;
    bool has_text_focus = true;
};

inline WatchedFocus watch_focus(Headless& h, int field_width) {
    WatchedFocus w;
    for (int i = 0; i < 10; ++i) {
        h.advance_clock(std::chrono::milliseconds(100));
        const ShownFocus s = next_frame_focus(h, field_width);
        (s.caret ? w.caret_on : w.caret_off) += 1;
        w.caret_columns = std::max(w.caret_columns, s.caret);
        w.highlighted = std::max(w.highlighted, s.highlighted);
        w.has_text_focus = w.has_text_focus && s.has_text_focus;
    }
    return w;
}

}  // namespace pennon_loading::testing
