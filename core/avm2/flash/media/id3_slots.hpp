#pragma once
// An ID3 tag's frames as the seven String slots of flash.media.ID3Info, in
// slot order; a slot without a usable frame stays none (null).
#include <array>
#include <optional>
#include <string>

#include "core/audio/id3.hpp"

namespace pennon_avm2_flash {

// album, artist, comment, genre, songName, track, year.
inline constexpr const char* kId3SlotNames[7] = {"album", "artist", "comment", "genre", "songName", "track", "year"};

std::array<std::optional<std::string>, 7> id3_slots(const pennon_core::backend::audio::Id3Tag& tag);

}  // namespace pennon_avm2_flash
