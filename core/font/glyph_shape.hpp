#pragma once
// A font file's glyph outline as a shape the renderer draws: contours filled
// white by the non-zero rule, cubic curves split into quadratic ones.
#include "core/font/glyph.hpp"
#include "swf/types/shape.hpp"

namespace pennon_font {

swf::types::Shape shape_of_path(const GlyphPath& path);

}  // namespace pennon_font
