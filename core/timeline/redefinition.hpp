#pragma once
// Ids freed and defined again in later frames (FreeCharacter, as ffmpeg's
// SWF muxer writes a JPEG per frame under one id): the library keeps each
// later definition and playback shows it when it reaches the defining tag.
#include <cstdint>

#include "core/common/swf_movie.hpp"
#include "core/display/ops.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_timeline {

// The body's offset in the movie's data: the key of a definition tag.
std::uint64_t definition_offset(const pennon_common::tag_utils::SwfSlice& swf, const swf::read::Reader& body);

// Tags that begin with the id they define.
bool is_definition_tag(swf::TagCode code) noexcept;

// Playback (or a goto's walk) passed a tag of the clip's stream: a
// definition of a redefined id becomes the id's character, and the meshes
// drawn from the library's shapes are made again.
void pass_definition_tag(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip,
                         const swf::read::Reader& body, swf::TagCode code);

}  // namespace pennon_timeline
