#pragma once
// The texts of the movie window's Information grid.
#include <string>
#include <vector>

#include "core/common/swf_movie.hpp"

namespace pennon_debug_ui {

// "{w} x {h}" in pixels, shortest decimal form.
std::string movie_stage_size_text(const swf::Rectangle<swf::Twips>& stage);
std::string movie_frame_rate_text(swf::Fixed8 rate);
const char* movie_compression_text(swf::Compression compression);
const char* movie_encoding_text(pennon_common::tag_utils::Encoding encoding);
// "{} bytes ({} compressed)".
std::string movie_length_text(const pennon_common::tag_utils::SwfMovieData& movie);
// One label per set flag, in the window's order.
std::vector<const char*> movie_flag_labels(swf::FileAttributes flags);

}  // namespace pennon_debug_ui
