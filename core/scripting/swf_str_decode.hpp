#pragma once
// SWF strings into Flash strings: plain ASCII is borrowed from the movie's
// bytes, everything else converted.
#include <cstdint>
#include <span>
#include <variant>

#include "core/common/swf_movie.hpp"
#include "wstr/common.hpp"

namespace pennon_core {

// Borrowed (a view of the bytes) or owned.
using DecodedStr = std::variant<pennon_wstr::WStr, pennon_wstr::WString>;

// Invalid UTF-8 is decoded by the lenient rules (up to the first NUL, bad
// sequences by their lead byte), never replaced.
DecodedStr decode_swf_str(std::span<const std::uint8_t> bytes, pennon_common::tag_utils::Encoding encoding);

}  // namespace pennon_core
