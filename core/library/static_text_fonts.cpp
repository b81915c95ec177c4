#include "core/library/static_text_fonts.hpp"

#include <mutex>

#include "core/display/static_text_fonts.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"

namespace pennon_library {

namespace {

const pennon_font::Font* font_of_text(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& text,
                                      std::uint16_t id) {
    auto library = Library(ctx).library_for_movie(text.base().movie);
    if (!library) return nullptr;
    const auto* c = (*library)->character_by_id(id);
    const auto* f = c ? std::get_if<pennon_display::character::Font>(c) : nullptr;
    if (!f) return nullptr;
    return f->font.downcast_unchecked<Font>().get();
}

}  // namespace

void install_static_text_fonts() {
    static std::once_flag once;
    std::call_once(once, [] { pennon_display::set_static_text_font_lookup(&font_of_text); });
}

}  // namespace pennon_library
