/*
 * Switches a redefined id to the definition that playback has just passed and clears meshes built
 * from the earlier one. pass_definition_tag() filters by tag code and library, reads the id from
 * the body and names the definition by its byte offset. Meshes are dropped only when
 * show_definition() returns true, as they would otherwise be rebuilt for nothing.
 */
#include "core/timeline/redefinition.hpp"

#include "core/display/shape_object.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "core/timeline/movie_clip.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

namespace ch = pennon_display::character;

// Meshes hold the bitmaps their fills named when they were made.
void drop_meshes(const pennon_library::MovieLibrary& library) {
    // Goes through the whole library, not just the changed id, because a shape under another id
    // can have a fill that uses the redefined bitmap.
    library.for_each_character([](std::uint16_t, const pennon_display::Character& c) {
        if (const auto* g = std::get_if<ch::Graphic>(&c)) {
            if (const auto& shared = g->object.as<pennon_display::GraphicRecord>()->shared) shared->meshes.clear();
        } else if (const auto* m = std::get_if<ch::MorphShape>(&c)) {
            const auto& shared = m->object.as<MorphShapeRecord>()->shared;
            if (!shared) return;
            shared->for_each_other_frame(0, [](const MorphFrame& f) { f.meshes.clear(); });
            // Frame 0 is left out of the walk above, so it is cleared separately.
            if (auto zero = shared->find_frame(0)) zero->meshes.clear();
        }
    });
}

}  // namespace

std::uint64_t definition_offset(const pennon_common::tag_utils::SwfSlice& swf, const swf::read::Reader& body) {
    // The body must be a view into the same data, or the pointer difference means nothing. A slice
    // starting at 100 with the body 20 bytes in gives 120.
    return swf.start + static_cast<std::uint64_t>(body.as_slice().data() - swf.data().data());
}

bool is_definition_tag(swf::TagCode code) noexcept {
    using swf::TagCode;
    switch (code) {
        case TagCode::DefineShape:
        case TagCode::DefineShape2:
        case TagCode::DefineShape3:
        case TagCode::DefineShape4:
        case TagCode::DefineMorphShape:
        case TagCode::DefineMorphShape2:
        case TagCode::DefineBits:
        case TagCode::DefineBitsJpeg2:
        case TagCode::DefineBitsJpeg3:
        case TagCode::DefineBitsJpeg4:
        case TagCode::DefineBitsLossless:
        case TagCode::DefineBitsLossless2:
        case TagCode::DefineButton:
        case TagCode::DefineButton2:
        case TagCode::DefineEditText:
        case TagCode::DefineText:
        case TagCode::DefineText2:
        case TagCode::DefineFont:
        case TagCode::DefineFont2:
        case TagCode::DefineFont3:
        case TagCode::DefineFont4:
        case TagCode::DefineSound:
        case TagCode::DefineVideoStream:
        case TagCode::DefineBinaryData: return true;
        default: return false;
    }
}

void pass_definition_tag(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip,
                         const swf::read::Reader& body, swf::TagCode code) {
    if (!is_definition_tag(code)) return;
    auto library = movie_library(ctx, clip);
    if (!library || !(*library)->has_redefinitions()) return;
    const auto bytes = body.as_slice();
    if (bytes.size() < 2) return;
    // The id is little-endian: bytes 34 12 give 0x1234. It is read from the slice, so the caller's
    // reader does not move.
    const auto id = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    const auto& swf = clip_data(clip)->shared->swf;
    if (!library->write(ctx.mc).show_definition(id, definition_offset(swf, body))) return;
    drop_meshes(**library);
}

}  // namespace pennon_timeline
