#pragma once
// One FLV tag, read from a buffer that may still be growing.
#include <variant>

#include "flv/error.hpp"
#include "flv/read.hpp"
#include "flv/script.hpp"
#include "flv/sound.hpp"
#include "flv/video.hpp"

namespace flv_reader::tag {

using TagData = std::variant<sound::AudioData, video::VideoData, script::ScriptData, error::Error>;

struct Tag {
    std::int32_t timestamp = 0;
    std::uint32_t stream_id = 0;
    TagData data;

    bool is_invalid() const { return std::holds_alternative<error::Error>(data); }

    // Reads at a previous-tag-size field. Running out of data fails with
    // EndOfData and leaves the position at the start of the tag; a complete tag
    // with bad content comes back with Invalid data and the position after it.
    static Result<Tag> parse(Bytes input, std::uint64_t& position);
};

}  // namespace flv_reader::tag
