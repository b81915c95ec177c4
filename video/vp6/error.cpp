/*
 * Maps each error kind to a fixed name through a switch with no default, so compilers that check
 * enum coverage can point out a kind that lacks a case.
 */
#include "video/vp6/error.hpp"

namespace vp6_core {

std::string_view decoder_error_name(DecoderError e) {
    switch (e) {
        case DecoderError::NoFrame: return "NoFrame";
        case DecoderError::AllocError: return "AllocError";
        case DecoderError::TryAgain: return "TryAgain";
        case DecoderError::InvalidData: return "InvalidData";
        case DecoderError::ChecksumError: return "ChecksumError";
        case DecoderError::ShortData: return "ShortData";
        case DecoderError::MissingReference: return "MissingReference";
        case DecoderError::NotImplemented: return "NotImplemented";
        case DecoderError::Bug: return "Bug";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Bug";
}

}  // namespace vp6_core
