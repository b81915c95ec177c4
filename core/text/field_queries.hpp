#pragma once
// The range rules and line, character and paragraph queries that scripts
// ask of a laid-out text field, as plain functions over its state.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/text/edit_text.hpp"

namespace pennon_text {

// The range of a format read or write: both -1 is the whole text; -1 alone
// is position 0 (begin) or begin + 1 (end). None for an index out of bounds.
std::optional<std::pair<std::size_t, std::size_t>> format_range(std::int32_t begin_index, std::int32_t end_index,
                                                                std::size_t text_length);

// The line whose range holds the position; null for none.
const LayoutLine* line_of_char(const Layout& layout, std::int32_t index);

// A rectangle in layout twips moved into the field's local twips: the
// corners rounded to whole twips, then their bounding box.
LayoutRect layout_to_local_box(const EditTextData& field, const LayoutRect& r);

// The character under a point in local twips (the horizontal scroll is not
// counted); none outside the text.
std::optional<std::size_t> char_index_at_point(const EditTextData& field, std::int32_t x, std::int32_t y);

// The box of a character in local twips moved by the horizontal scroll; none
// for a character on no line, above the first visible line, or without width.
std::optional<LayoutRect> char_boundaries(const EditTextData& field, std::int32_t index);

// Units of the paragraph holding the position, its break counted (one more
// at the text's end); none for a negative position or one past the end.
std::optional<std::size_t> paragraph_length(const EditTextData& field, std::int32_t index);

}  // namespace pennon_text
