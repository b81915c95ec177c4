// Reads bytes as the HTML text of a field (Latin-1 or UTF-16, SWF 6, 8 or 13,
// with and without a style sheet), writes it back and reads that again,
// checking the span invariants after each step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/text/html_writer.hpp"
#include "core/text/style_sheet.hpp"
#include "core/text/text_format.hpp"

namespace {

using pennon_text::FormatSpans;
using pennon_wstr::WStr;

// Aborts, so that the fuzzer records the input, unless the spans cover the text exactly: at least
// one span even for empty text, a zero length only where the span stands alone, no two neighbours
// of equal format, and lengths that add up to the text's length.
void check(const FormatSpans& fs) {
    const auto& spans = fs.spans();
    if (spans.empty()) std::abort();
    std::size_t total = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        total += spans[i].span_length;
        if (spans[i].span_length == 0 && spans.size() > 1) std::abort();
        if (i > 0 && spans[i - 1].equal_format(spans[i])) std::abort();
    }
    if (total != fs.text().len()) std::abort();
}

const pennon_text::StyleSheet& sheet() {
    static const auto* s = [] {
        auto* sheet = new pennon_text::StyleSheet();
        WStr css = WStr::from_latin1(
            "p { color: #ff0000 } .big { font-size: 30 } h1 { display: block } x { display: none } a { u: 1 }");
        auto rules = pennon_text::CssStream(css).parse();
        // The result is dereferenced without a test, so the fixed style text above has to stay
        // parsable. Property values are not read: that a property is there picks a constant.
        for (const auto& [selector, props] : *rules) {
            pennon_text::TextFormat f;
            if (props->count(WStr::from_latin1("font-size"))) f.size = 30;
            if (props->count(WStr::from_latin1("color"))) f.color = swf::Color{255, 0, 0, 0};
            if (props->count(WStr::from_latin1("display")))
                f.display = selector == WStr::from_latin1("x") ? pennon_text::TextDisplay::None
                                                               : pennon_text::TextDisplay::Block;
            sheet->set_style(pennon_wstr::WString::from_wstr(selector), std::move(f));
        }
        return sheet;
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t opts = data[0];
    ++data;
    --size;
    std::vector<std::uint16_t> wide;
    WStr html;
    if (opts & 1) {
        // Units are little-endian, so bytes 0x41 0x00 give 0x0041, and an odd last byte is
        // dropped. The vector sits at function scope, so its storage is still there while html is
        // read.
        for (std::size_t i = 0; i + 1 < size; i += 2)
            wide.push_back(static_cast<std::uint16_t>(data[i] | data[i + 1] << 8));
        html = WStr::from_wide(wide);
    } else {
        html = WStr::from_bytes({data, size});
    }
    static constexpr std::uint8_t VERSIONS[] = {6, 8, 13, 13};
    // Two bits index the table, which repeats 13 to fill all four places: opts 0x04 gives index 2
    // and version 13.
    const std::uint8_t version = VERSIONS[(opts >> 1) & 3];
    const pennon_text::StyleSheet* style = (opts & 8) ? &sheet() : nullptr;
    const bool multiline = opts & 16;
    const bool condense = opts & 32;
    pennon_text::TextFormat format;
    format.size = 12;
    format.font = pennon_text::SharedStr(WStr::from_latin1("Arial"));
    auto first = FormatSpans::from_html(html, format, style, multiline, condense, version);
    check(first);
    auto written = pennon_text::write_html(first, version);
    auto second = FormatSpans::from_html(written, format, style, multiline, condense, version);
    check(second);
    // Edits keep the invariants too.
    const std::size_t len = second.text().len();
    // A length of 12 gives the positions 4 and 6 here and 3 and 6 below. The first is never past
    // the second, and both are 0 when the text has at most one character.
    second.set_text_format(len / 3, len / 2, format);
    check(second);
    second.replace_text(len / 4, len / 2, WStr::from_latin1("xy"));
    check(second);
    return 0;
}
