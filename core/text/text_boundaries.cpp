/*
 * Finds where an editing command takes a caret in a string counted in units. find_new_position
 * maps the command to a search by character, by word, by line or to an end of the text. The word
 * searches cut the text on one side of the index into ICU word segments and pass over those made
 * of white space, while the other searches scan units directly. The text is only read, and the one
 * thing kept between calls is a word iterator per thread.
 */
#include "core/text/text_boundaries.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

#include "base/panic.hpp"

namespace pennon_text {

namespace {

bool is_break_space(std::uint16_t u) { return u == '\t' || u == '\n' || u == '\r' || u == ' '; }

// The segment starts of text[from, to) (relative to `from`), ending with its
// length. Unpaired surrogates are read as U+FFFD, one unit each, so offsets
// stay those of the text.
struct Segments {
    icu::UnicodeString text;
    std::vector<std::int32_t> bounds;
};

Segments segment(WStr text, std::size_t from, std::size_t to) {
    Segments s;
    const auto n = static_cast<std::int32_t>(to - from);
    // The buffer stays open for writing until releaseBuffer(n), which also sets the string's
    // length; the string must not be used in between.
    char16_t* units = s.text.getBuffer(n);
    for (std::int32_t i = 0; i < n; ++i)
        units[i] = static_cast<char16_t>(text.at(static_cast<std::uint32_t>(from) + i));
    for (std::int32_t i = 0; i < n; ++i) {
        const char16_t u = units[i];
        // A whole pair is stepped over, so that its low half is not taken for a lone one. A pair
        // cut by `from` or `to` leaves one half here, which becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            units[i] = 0xFFFD;
        }
    }
    s.text.releaseBuffer(n);
    UErrorCode status = U_ZERO_ERROR;
    // Built once per thread and then given new text on each call.
    thread_local std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    // Without an iterator the whole range counts as one segment.
    if (!words || U_FAILURE(status)) {
        s.bounds = {0, n};
        return s;
    }
    words->setText(s.text);
    for (std::int32_t b = words->first(); b != icu::BreakIterator::DONE; b = words->next()) s.bounds.push_back(b);
    // Callers read neighbouring entries as one segment, so both ends have to be present. An empty
    // range leaves a single 0 and so no segment.
    if (s.bounds.empty() || s.bounds.front() != 0) s.bounds.insert(s.bounds.begin(), 0);
    if (s.bounds.back() != n) s.bounds.push_back(n);
    return s;
}

// Tests whole code points, so a surrogate pair is judged as one character. An empty segment counts
// as white space.
bool is_whitespace_segment(const icu::UnicodeString& text, std::int32_t start, std::int32_t end) {
    for (std::int32_t i = start; i < end;) {
        const UChar32 c = text.char32At(i);
        if (!u_isUWhiteSpace(c)) return false;
        i += U16_LENGTH(c);
    }
    return true;
}

// Steps back over one code point: with a pair at units 1 and 2, position 3 goes to 1. `p` must not
// exceed the length, so the caller clamps it first.
std::size_t prev_char(WStr text, std::size_t p) {
    if (p <= 1) return 0;
    const std::uint16_t hi = text.at(static_cast<std::uint32_t>(p - 2)),
                        lo = text.at(static_cast<std::uint32_t>(p - 1));
    return (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) ? p - 2 : p - 1;
}

// Unlike prev_char this accepts a position past the end and gives the length. A surrogate without
// its partner is passed as one unit.
std::size_t next_char(WStr text, std::size_t p) {
    const std::size_t len = text.len();
    if (p >= len) return len;
    const std::uint16_t hi = text.at(static_cast<std::uint32_t>(p));
    if (p + 1 < len && hi >= 0xD800 && hi <= 0xDBFF) {
        const std::uint16_t lo = text.at(static_cast<std::uint32_t>(p + 1));
        if (lo >= 0xDC00 && lo <= 0xDFFF) return p + 2;
    }
    return p + 1;
}

}  // namespace

// Segments only what lies before the index, so an index inside a word acts as that word's end. In
// "ab cd" the bounds are 0, 2, 3, 5: from 5 the result is 3, and from 3 the space is skipped and
// the result is 0.
std::size_t find_prev_word_boundary(WStr text, std::size_t index, bool stop_at_whitespace) {
    index = std::min<std::size_t>(index, text.len());
    if (stop_at_whitespace && index > 0 && is_break_space(text.at(static_cast<std::uint32_t>(index - 1)))) return index;
    const Segments s = segment(text, 0, index);
    for (std::size_t k = s.bounds.size() - 1; k > 0; --k)
        if (!is_whitespace_segment(s.text, s.bounds[k - 1], s.bounds[k]))
            return static_cast<std::size_t>(s.bounds[k - 1]);
    return 0;
}

// Segments only what follows the index, so the bounds are relative to it and the index is added
// back. In "ab cd", 0 gives 2, the end of the first word; from 2 the space is skipped and the
// result is 5.
std::size_t find_next_word_boundary(WStr text, std::size_t index, bool stop_at_whitespace) {
    const std::size_t len = text.len();
    index = std::min(index, len);
    if (stop_at_whitespace && index < len && is_break_space(text.at(static_cast<std::uint32_t>(index)))) return index;
    const Segments s = segment(text, index, len);
    for (std::size_t k = 0; k + 1 < s.bounds.size(); ++k) {
        if (is_whitespace_segment(s.text, s.bounds[k], s.bounds[k + 1])) continue;
        // The start of the segment after this word; the end when it is the last.
        return k + 2 < s.bounds.size() ? index + static_cast<std::size_t>(s.bounds[k + 1]) : len;
    }
    return len;
}

std::size_t find_next_line_boundary(WStr text, std::size_t index) {
    const std::size_t len = text.len();
    for (std::size_t i = index; i < len; ++i)
        if (text.at(static_cast<std::uint32_t>(i)) == '\n') return i;
    return len;
}

// An index right after a break is its own paragraph start: in "a\rb", both 2 and 3 give 2.
std::optional<std::size_t> paragraph_start_index_at(WStr text, std::size_t index) {
    if (index > text.len()) return std::nullopt;
    for (std::size_t i = index; i > 0; --i) {
        const std::uint16_t u = text.at(static_cast<std::uint32_t>(i - 1));
        if (u == '\n' || u == '\r') return i;
    }
    return 0;
}

// The caret, selection and deletion forms of a move share one target, and an index past the end is
// treated as the end.
std::size_t find_new_position(WStr text, EditCommand command, std::size_t index) {
    const std::size_t len = text.len();
    switch (command) {
        case EditCommand::CaretLeft:
        case EditCommand::ExtendLeft:
        case EditCommand::Backspace: return prev_char(text, std::min(index, len));
        case EditCommand::CaretLeftWord:
        case EditCommand::ExtendLeftWord:
        case EditCommand::BackspaceWord: return find_prev_word_boundary(text, index, false);
        case EditCommand::CaretLineStart:
        case EditCommand::ExtendLineStart:
            for (std::size_t i = std::min(index, len); i > 0; --i)
                if (text.at(static_cast<std::uint32_t>(i - 1)) == '\n') return i;
            return 0;
        case EditCommand::CaretTextStart:
        case EditCommand::ExtendTextStart: return 0;
        case EditCommand::CaretRight:
        case EditCommand::ExtendRight:
        case EditCommand::Delete: return next_char(text, index);
        case EditCommand::CaretRightWord:
        case EditCommand::ExtendRightWord:
        case EditCommand::DeleteWord: return find_next_word_boundary(text, index, false);
        case EditCommand::CaretLineEnd:
        case EditCommand::ExtendLineEnd: return find_next_line_boundary(text, index);
        case EditCommand::CaretTextEnd:
        case EditCommand::ExtendTextEnd: return len;
        default: break;
    }
    // SelectAll, Copy, Paste, Cut and Enter have no target position and end up here.
    pennon::panic("find_new_position: not a movement command");
}

}  // namespace pennon_text
