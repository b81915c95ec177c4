#include "core/timeline/character_swap.hpp"

#include "core/library/movie_library.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {

void swap_character(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child, std::uint16_t id) {
    switch (child.kind()) {
        case Kind::Graphic:
            if (auto g = graphic_definition(ctx, clip, id))
                child.as<pennon_display::GraphicRecord>().write(ctx.mc).shared = std::move(g);
            break;
        case Kind::MorphShape: {
            auto library = movie_library(ctx, clip);
            const auto* c = library ? (*library)->character_by_id(id) : nullptr;
            std::optional<DisplayObject> entry;
            if (const auto* m = c ? std::get_if<pennon_display::character::MorphShape>(c) : nullptr) entry = m->object;
            replace_morph_with(ctx, child, id, entry);
            break;
        }
        default: break;
    }
}

}  // namespace pennon_timeline
