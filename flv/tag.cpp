/*
 * Reads the 15 bytes in front of a tag's data, hands the data to the parser for its type, and
 * decides whether an error ends the read or is stored in the tag.
 */
#include "flv/tag.hpp"

#include <optional>

namespace flv_reader::tag {

using namespace detail;
using error::Kind;

Result<Tag> Tag::parse(Bytes in, std::uint64_t& pos) {
    std::uint64_t p = pos;
    if (!has(in, p, 15)) return std::unexpected(error::make(Kind::EndOfData));
    std::uint8_t type = in[p + 4];
    std::uint32_t size = u24(in, p + 5);
    Tag tag;
    tag.timestamp = static_cast<std::int32_t>(u24(in, p + 8) | (std::uint32_t{in[p + 11]} << 24));
    tag.stream_id = u24(in, p + 12);
    pos = p + 15;
    auto fill = [&](auto result) -> std::optional<error::Error> {
        if (!result) return result.error();
        tag.data = std::move(*result);
        return std::nullopt;
    };
    std::optional<error::Error> failure;
    if (type == 8) failure = fill(sound::AudioData::parse(in, pos, size));
    else if (type == 9) failure = fill(video::VideoData::parse(in, pos, size));
    else if (type == 18) failure = fill(script::ScriptData::parse(in, pos, size));
    else failure = error::make(Kind::UnknownTagType, type);
    if (failure) {
        // These errors mean the tag may still complete, so the position goes back for a retry.
        if (failure->kind == Kind::EndOfData || failure->kind == Kind::IoError) {
            pos = p;
            return std::unexpected(*failure);
        }
        tag.data = std::move(*failure);
    }
    // The declared size alone sets the end: size 100 read from p = 0 gives 115, wherever the
    // data's parser stopped.
    pos = p + 15 + size;
    return tag;
}

}  // namespace flv_reader::tag
