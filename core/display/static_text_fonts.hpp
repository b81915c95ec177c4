#pragma once
// How static text finds its fonts. Fonts live in the movie's library, which
// sits above the display list; the library installs the lookup.
#include <cstdint>

namespace pennon_core {
struct UpdateContext;
}
namespace pennon_font {
class Font;
}

namespace pennon_display {

class DisplayObject;

// The font the library of `text`'s movie holds under `id`; null when the id
// is missing or names another kind. Valid for the current mutation.
using StaticTextFontLookup = const pennon_font::Font* (*)(pennon_core::UpdateContext& ctx, const DisplayObject& text,
                                                          std::uint16_t id);

// Without a lookup every font counts as missing.
void set_static_text_font_lookup(StaticTextFontLookup lookup);
StaticTextFontLookup static_text_font_lookup();

}  // namespace pennon_display
