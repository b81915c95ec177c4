/*
 * A small error value, a kind plus an end-of-input flag, which the parsing code returns through
 * its results.
 */
#pragma once
// The errors of the H.263 decoder.
#include <cstdint>
#include <string>

namespace h263_decoder::error {

// A new kind needs a case in both kind_name and Error::text.
enum class Kind : std::uint8_t {
    InternalDecoderError,
    MiddleOfBitstream,
    InvalidMacroblockHeader,
    InvalidMacroblockCodedBits,
    InvalidIntraDc,
    InvalidShortCoefficient,
    InvalidLongCoefficient,
    InvalidMvd,
    InvalidPType,
    InvalidPlusPType,
    InvalidGobHeader,
    InvalidBitstream,
    PictureFormatMissing,
    PictureFormatInvalid,
    UncodedIFrameBlocks,
    UnhandledIoError,
    UnimplementedDecoding,
};

// Equality compares both fields, so of(Kind::UnhandledIoError) differs from end_of_input(), and
// is_eof_error() holds only for the latter.
struct Error {
    Kind kind = Kind::InternalDecoderError;
    // UnhandledIoError only: running out of input is the only I/O error here.
    bool eof = false;

    static Error of(Kind k) { return Error{k, false}; }
    static Error end_of_input() { return Error{Kind::UnhandledIoError, true}; }
    bool is_eof_error() const { return kind == Kind::UnhandledIoError && eof; }
    std::string text() const;
    std::string debug() const;
    friend bool operator==(const Error&, const Error&) = default;
};

const char* kind_name(Kind k);

}  // namespace h263_decoder::error
