#pragma once
// A loaded movie written back as a whole SWF file: its header (with the
// length of what is written here, not the declared one) and its tag stream
// byte for byte, stored, zlib or LZMA as it was loaded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "swf/error.hpp"

namespace pennon_debug_ui {

swf::Result<std::vector<std::uint8_t>> rebuild_swf(const pennon_common::tag_utils::SwfMovieData& movie);

// The last path segment of an absolute hierarchical URL as it is written
// (escapes kept, possibly empty); otherwise "{identity}.swf". Made safe for
// the save panel.
std::string suggested_swf_name(std::string_view url, std::string_view identity);

}  // namespace pennon_debug_ui
