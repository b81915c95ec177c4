#pragma once
// Entities of the HTML text of text fields; the reader itself is
// FormatSpans::from_html.
#include <cstddef>
#include <optional>

#include "core/text/text_format.hpp"
#include "wstr/common.hpp"

namespace pennon_text {

// Where a read of a page can go on from, in a multiline field without a
// style sheet or white condensing: the source offset after the last end tag
// that left no element and no paragraph open with the text at a line's
// start, the text's length there, and the font of the FONT closed last
// before it (the one an empty paragraph's break takes).
struct HtmlResume {
    std::size_t source = 0;
    std::size_t text = 0;
    std::optional<TextFormat> last_font;
};

// FormatSpans::from_html for a multiline field without a style sheet, white
// condensing aside, that tells where it can go on from (none where the page
// has no such place) and starts as a read that went on from `from`.
FormatSpans read_html_resumable(WStr html, TextFormat default_format, std::uint8_t swf_version, const HtmlResume* from,
                                std::optional<HtmlResume>& resume);

// None when the text holds no "&" (the caller keeps its text); otherwise a copy
// with the known entities and character references replaced.
std::optional<pennon_wstr::WString> process_html_entity(pennon_wstr::WStr text);

}  // namespace pennon_text
