// Reads bytes as a style sheet (Latin-1 or UTF-16) and converts its names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/text/style_sheet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte only selects the string kind; the sheet starts after it and may be empty.
    const bool is_wide = data[0] & 1;
    ++data;
    --size;
    std::vector<std::uint16_t> wide;
    pennon_wstr::WStr css;
    if (is_wide) {
        // Two bytes make one unit, low byte first: 41 00 is 0x0041. An odd last byte is dropped.
        for (std::size_t i = 0; i + 1 < size; i += 2)
            wide.push_back(static_cast<std::uint16_t>(data[i] | data[i + 1] << 8));
        css = pennon_wstr::WStr::from_wide(wide);
    } else {
        css = pennon_wstr::WStr::from_bytes({data, size});
    }
    (void)pennon_text::parse_css_color(css);
    auto rules = pennon_text::CssStream(css).parse();
    if (!rules) return 0;
    // As a StyleSheet object's script side hands the rules on.
    pennon_text::StyleSheet sheet;
    for (const auto& [selector, props] : *rules) {
        pennon_text::TextFormat f;
        for (const auto& [name, value] : *props) {
            (void)pennon_text::transform_dashes_to_camel_case(name);
            f.font = pennon_text::SharedStr(pennon_text::parse_font_list(value));
            const std::int32_t c = pennon_text::parse_css_color(value);
            // Whatever the text, the answer must be a 24-bit colour, so a negative error value
            // would fail here too.
            if (c < 0 || c > 0xFFFFFF) std::abort();
        }
        sheet.set_style(pennon_wstr::WString::from_wstr(selector), f);
        // A style must be found under its selector right after it was set, even when an earlier
        // rule used the same one.
        if (!sheet.get_style(selector)) std::abort();
    }
    // front() needs at least one rule.
    if (!rules->empty()) sheet.remove_style(rules->front().first);
    sheet.clear();
    if (sheet.size() != 0) std::abort();
    return 0;
}
