/*
 * Turns an error of the FLV reader into one English sentence, chosen by its kind and filled in
 * with the value or the IO strings it carries.
 */
#include "flv/error.hpp"

#include <fmt/format.h>

namespace flv_reader::error {

// The switch names every Kind and has no default, so a compiler that warns about unhandled
// enumerators points here when one is added.
std::string to_string(const Error& e) {
    switch (e.kind) {
        case Kind::EndOfData: return "the FLV parser ran out of data";
        case Kind::LengthTooLarge:
            return "the FLV cannot be read as its length exceeds the maximum memory size for this architecture";
        case Kind::InvalidSignature: return "the data stream does not have a valid FLV header signature";
        case Kind::UnknownValueType: return "the FLV contains a script data block with a value of unknown type";
        case Kind::ShortAudioBlock: return "the FLV contains an audio data block that is too short";
        case Kind::UnknownAudioFormat:
            // fmt prints the 8-bit value as a number, not a character: 9 gives "unknown format
            // type 9". An error made without a value prints 0.
            return fmt::format("the FLV contains an audio data block with unknown format type {}", e.value);
        case Kind::UnknownAacPacketType:
            return fmt::format("the FLV contains an audio data block with AAC data that is of unknown type {}",
                               e.value);
        case Kind::ShortVideoBlock: return "the FLV contains a video data block that is too short";
        case Kind::UnknownFrameType:
            return fmt::format("the FLV contains a video data block with unknown frame type {}", e.value);
        case Kind::UnknownCodec:
            return fmt::format("the FLV contains a video data block with unknown codec {}", e.value);
        case Kind::UnknownCommandFrame:
            return fmt::format("the FLV contains a video data block with a command frame of unknown type {}", e.value);
        case Kind::UnknownAvcPacketType:
            return fmt::format("the FLV contains a video data block with AVC data that is of unknown type {}", e.value);
        case Kind::UnknownTagType: return fmt::format("the FLV contains a tag with unknown type {}", e.value);
        // These strings must be set on the Error itself, as make() leaves both empty.
        case Kind::IoError: return fmt::format("IO error ({}, {})", e.io_kind, e.io_message);
        case Kind::NestingTooDeep: return "the FLV contains a script data block nested too deeply";
        case Kind::ShortScriptBlock: return "the FLV contains a script data block that is too short";
    }
    // Reached only when the kind holds a number outside the enumerators.
    return "unknown FLV error";
}

}  // namespace flv_reader::error
