/*
 * Turns decoder errors into strings in three forms: the bare enumerator name, a sentence for
 * people, and a debug form. The debug form falls back on the name for every kind but
 * UnhandledIoError, so a renamed string in kind_name also changes debug output. The functions look
 * only at the kind and leave the eof flag out of the result.
 */
#include "video/h263/error.hpp"

#include <string>

namespace h263_decoder::error {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// kind added without a name. The result points to a string literal: it stays valid for the whole
// run and must not be freed.
const char* kind_name(Kind k) {
    switch (k) {
        case Kind::InternalDecoderError: return "InternalDecoderError";
        case Kind::MiddleOfBitstream: return "MiddleOfBitstream";
        case Kind::InvalidMacroblockHeader: return "InvalidMacroblockHeader";
        case Kind::InvalidMacroblockCodedBits: return "InvalidMacroblockCodedBits";
        case Kind::InvalidIntraDc: return "InvalidIntraDc";
        case Kind::InvalidShortCoefficient: return "InvalidShortCoefficient";
        case Kind::InvalidLongCoefficient: return "InvalidLongCoefficient";
        case Kind::InvalidMvd: return "InvalidMvd";
        case Kind::InvalidPType: return "InvalidPType";
        case Kind::InvalidPlusPType: return "InvalidPlusPType";
        case Kind::InvalidGobHeader: return "InvalidGobHeader";
        case Kind::InvalidBitstream: return "InvalidBitstream";
        case Kind::PictureFormatMissing: return "PictureFormatMissing";
        case Kind::PictureFormatInvalid: return "PictureFormatInvalid";
        case Kind::UncodedIFrameBlocks: return "UncodedIFrameBlocks";
        case Kind::UnhandledIoError: return "UnhandledIoError";
        case Kind::UnimplementedDecoding: return "UnimplementedDecoding";
    }
    // Reached only when k holds a value outside the enumerators, such as one cast from an integer;
    // callers still get a printable string, not null.
    return "?";
}

std::string Error::text() const {
    switch (kind) {
        case Kind::InternalDecoderError: return "the H.263 decoder failed internally, this is a bug";
        case Kind::MiddleOfBitstream: return "the H.263 bitstream doesn't start with a picture";
        case Kind::InvalidMacroblockHeader: return "the H.263 bitstream contains an invalid macroblock header";
        case Kind::InvalidMacroblockCodedBits: return "the H.263 bitstream contains invalid macroblock coded bits";
        case Kind::InvalidIntraDc: return "the H.263 bitstream contains an invalid intra-dc coefficient";
        case Kind::InvalidShortCoefficient: return "the H.263 bitstream contains an invalid short ac coefficient";
        case Kind::InvalidLongCoefficient: return "the H.263 bitstream contains an invalid long ac coefficient";
        case Kind::InvalidMvd: return "the H.263 bitstream contains an invalid motion vector";
        case Kind::InvalidPType: return "the H.263 bitstream has an invalid picture type";
        case Kind::InvalidPlusPType: return "the H.263 bitstream has an invalid extension picture type";
        case Kind::InvalidGobHeader: return "the H.263 bitstream has an invalid group-of-blocks header";
        case Kind::InvalidBitstream: return "the H.263 bitstream could not be decoded";
        case Kind::PictureFormatMissing: return "the decoded H.263 bitstream is missing it's picture format";
        case Kind::PictureFormatInvalid: return "the decoded H.263 bitstream has an invalid picture format";
        case Kind::UncodedIFrameBlocks: return "the decoded H.263 bitstream has uncoded iframe blocks";
        case Kind::UnhandledIoError: return "an I/O error occured: failed to fill whole buffer";
        case Kind::UnimplementedDecoding: return "a feature in the H.263 bitstream being decoded is not yet supported";
    }
    // The same out-of-range case gives an empty string here, where kind_name gives a question
    // mark.
    return {};
}

// InvalidMvd, for example, comes out as "InvalidMvd", while UnhandledIoError is written with a
// nested error in parentheses.
std::string Error::debug() const {
    // Tests the kind alone, so an error built by of(Kind::UnhandledIoError), with eof false,
    // prints the same text as end_of_input().
    if (kind == Kind::UnhandledIoError)
        return "UnhandledIoError(Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" })";
    return kind_name(kind);
}

}  // namespace h263_decoder::error
