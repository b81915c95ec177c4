#pragma once
// Word, line and paragraph boundaries of a field's text, and where an editing
// command moves a caret. Indexes count units of the text.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "wstr/common.hpp"

namespace pennon_text {

using pennon_wstr::WStr;

// The editing commands, numbered as the host sends them.
enum class EditCommand : std::uint8_t {
    CaretLeft = 0,
    CaretLeftWord,
    CaretLineStart,
    CaretTextStart,
    CaretRight,
    CaretRightWord,
    CaretLineEnd,
    CaretTextEnd,
    ExtendLeft,
    ExtendLeftWord,
    ExtendLineStart,
    ExtendTextStart,
    ExtendRight,
    ExtendRightWord,
    ExtendLineEnd,
    ExtendTextEnd,
    SelectAll,
    Copy,
    Paste,
    Cut,
    Backspace,
    BackspaceWord,
    Enter,
    Delete,
    DeleteWord,
};
inline constexpr std::uint8_t kEditCommandCount = 25;

// Unicode word segmentation; white space and punctuation are segments of
// their own. With `stop_at_whitespace`, a tab, LF, CR or space next to the
// index is a boundary by itself.
std::size_t find_prev_word_boundary(WStr text, std::size_t index, bool stop_at_whitespace);
std::size_t find_next_word_boundary(WStr text, std::size_t index, bool stop_at_whitespace);
// The first LF at or after the index; the length when there is none.
std::size_t find_next_line_boundary(WStr text, std::size_t index);
// After the last LF or CR before the index; none past the end.
std::optional<std::size_t> paragraph_start_index_at(WStr text, std::size_t index);
// Where a caret at `index` goes for a movement or deletion command; any other
// command is a bug of the caller.
std::size_t find_new_position(WStr text, EditCommand command, std::size_t index);

}  // namespace pennon_text
