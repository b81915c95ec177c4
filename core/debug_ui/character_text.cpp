#include "core/debug_ui/character_text.hpp"

#include <fmt/format.h>

#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/library_access.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

std::uint16_t reported_character_id(const pennon_display::DisplayObject& object) {
    using pennon_display::Kind;
    if (object.kind() == Kind::Stage || object.kind() == Kind::LoaderDisplay) return 65535;
    if (object.kind() == Kind::TextLine) return 0;
    // Clips, shapes and morph shapes know their id through their definition.
    return pennon_timeline::character_id(object).value_or(object.base().character_id);
}

std::string character_text(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& object) {
    const std::uint16_t id = reported_character_id(object);
    pennon_library::Library library(ctx);
    if (const auto movie_library = library.library_for_movie(object.base().movie)) {
        for (const auto& [name, exported] : movie_library->get()->exports())
            if (exported == id)
                return fmt::format("{} {}", id, pennon_wstr::WStrToUtf8(name.as_wstr()).to_utf8_lossy().into_string());
    }
    return fmt::format("{}", id);
}

}  // namespace pennon_debug_ui
