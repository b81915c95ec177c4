#pragma once
// What static text asks of the movie library: the fonts its records name.
// The library answers (`pennon_library::make_static_text_fonts`, installed
// with the timelines); without it every font counts as missing.
#include <cstdint>

namespace pennon_display {
class DisplayObject;
}
namespace pennon_font {
class Font;
}

namespace pennon_core {

struct UpdateContext;

class StaticTextFonts {
public:
    virtual ~StaticTextFonts() = default;
    // The font the library of `text`'s movie holds under `id`; null when the
    // id is missing or names another kind. Valid for the current mutation.
    virtual const pennon_font::Font* font(UpdateContext& ctx, const pennon_display::DisplayObject& text,
                                          std::uint16_t id) = 0;
};

}  // namespace pennon_core
