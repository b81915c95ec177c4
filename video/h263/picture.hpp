#pragma once
// Picture headers: the Sorenson Spark layout and the standard H.263 layout.
#include <optional>

#include "video/h263/reader.hpp"
#include "video/h263/types.hpp"

namespace h263_decoder::parser {

// Reads the next picture header. On an error or when the start code is not a
// picture's, the reader is back where it began.
Result<std::optional<types::Picture>> decode_picture(H263Reader& reader, std::uint32_t decoder_modes,
                                                     const types::Picture* previous);

// Whether two optional formats name the same picture geometry.
bool same_format(const std::optional<types::SourceFormat>& a, const std::optional<types::SourceFormat>& b);

}  // namespace h263_decoder::parser
