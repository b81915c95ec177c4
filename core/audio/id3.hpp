#pragma once
// The ID3v2 tag at the start of an MP3 file (versions 2.2 to 2.4): its text
// and comment frames in tag order, texts as UTF-8. Other frames are kept by
// id only, so a reader of the tag sees the order they came in.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pennon_core::backend::audio {

struct Id3Frame {
    enum class Kind : std::uint8_t { Text, Comment, Other };
    std::string id;  // "TIT2", "COMM" (three letters in version 2.2)
    Kind kind = Kind::Other;
    std::string text;
};

struct Id3Tag {
    std::uint8_t major_version = 0;
    std::vector<Id3Frame> frames;
};

// None when the bytes do not start with a whole tag header. A frame running
// past the tag ends the frames read so far.
std::optional<Id3Tag> read_id3(std::span<const std::uint8_t> bytes);

}  // namespace pennon_core::backend::audio
