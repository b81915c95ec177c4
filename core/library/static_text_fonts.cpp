/*
 * Finds a font by character ID in the library of the movie the text belongs to, giving null when
 * that movie has no library, the ID is not registered or the character is not a font.
 */
#include "core/library/static_text_fonts.hpp"

#include "core/library/library.hpp"
#include "core/player/update_context.hpp"

namespace pennon_library {

namespace {

class LibraryFonts final : public pennon_core::StaticTextFonts {
public:
    const pennon_font::Font* font(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& text,
                                  std::uint16_t id) override {
        auto library = Library(ctx).library_for_movie(text.base().movie);
        if (!library) return nullptr;
        const auto* c = (*library)->character_by_id(id);
        const auto* f = c ? std::get_if<pennon_display::character::Font>(c) : nullptr;
        if (!f) return nullptr;
        // A bare pointer into the garbage-collected font; the caller gets no ownership.
        return f->font.get();
    }
};

}  // namespace

std::unique_ptr<pennon_core::StaticTextFonts> make_static_text_fonts() { return std::make_unique<LibraryFonts>(); }

}  // namespace pennon_library
