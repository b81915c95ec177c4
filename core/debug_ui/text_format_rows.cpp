/*
 * Turns a text format into labelled rows of optional text. text_format_rows() is the entry point:
 * it sends simple attributes through small converters that carry "unset" along as nullopt, and
 * builds the colour, tab stop, align and display texts itself. Plain numbers go through
 * plain_number_text() and tab stops through tab_stop_text(); both deal with NaN and infinities
 * before any digits are formatted. No state is kept between calls.
 */
#include "core/debug_ui/text_format_rows.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

std::string format_row_wide_text(const pennon_text::SharedStr& s) {
    return pennon_wstr::WStrToUtf8(s.get()).to_utf8_lossy().into_string();
}

std::optional<std::string> format_row_bool(const std::optional<bool>& b) {
    // Tests presence, not the value: a set false still yields "false", and just an unset attribute
    // yields nullopt.
    if (!b) return std::nullopt;
    return std::string(*b ? "true" : "false");
}

std::optional<std::string> format_row_number(const std::optional<double>& v) {
    if (!v) return std::nullopt;
    return plain_number_text(*v);
}

std::optional<std::string> format_row_text(const std::optional<pennon_text::SharedStr>& s) {
    // Unset stays apart from set but empty: the grid shows "None" for the first and "Empty" for
    // the second.
    if (!s) return std::nullopt;
    return format_row_wide_text(*s);
}

const char* align_text(pennon_text::TextAlign a) {
    switch (a) {
        case pennon_text::TextAlign::Left: return "Left";
        case pennon_text::TextAlign::Right: return "Right";
        case pennon_text::TextAlign::Center: return "Center";
        case pennon_text::TextAlign::Justify: return "Justify";
        case pennon_text::TextAlign::Start: return "Start";
        case pennon_text::TextAlign::End: return "End";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks switches can report a new enumerator.
    return "Left";
}

const char* display_text(pennon_text::TextDisplay d) {
    switch (d) {
        case pennon_text::TextDisplay::Block: return "Block";
        case pennon_text::TextDisplay::Inline: return "Inline";
        case pennon_text::TextDisplay::None: return "None";
    }
    return "Block";
}

// Not a number or infinite: the shared spellings of both number forms.
std::optional<std::string> non_finite_text(double v) {
    if (std::isnan(v)) return std::string("NaN");
    if (std::isinf(v)) return std::string(v < 0 ? "-inf" : "inf");
    return std::nullopt;
}

}  // namespace

std::string plain_number_text(double v) {
    if (auto special = non_finite_text(v)) return *special;
    // Fixed notation without a precision is the shortest that reads back.
    char buf[400];
    // 400 characters are enough for any finite double: the largest has 309 digits before the
    // point, and the smallest ones need about 325 characters with their leading zeros. The
    // result's error code can therefore go unchecked.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // to_chars writes no terminator, so the end pointer sets the length.
    return std::string(buf, r.ptr);
}

std::string tab_stop_text(double v) {
    if (auto special = non_finite_text(v)) return *special;
    const double magnitude = std::fabs(v);
    // Zero is excluded by name because it is below 1e-4 too; it takes the fixed path and becomes
    // "0.0". The limits work on the magnitude, so -1e16 gets an exponent as well.
    if (magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4)) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
        // "2.5e-05" becomes "2.5e-5" and "1e+16" "1e16".
        const auto e = s.find('e');
        std::string out(s.substr(0, e + 1));
        std::string_view exp = s.substr(e + 1);
        // to_chars writes a sign and at least two exponent digits. The plus is dropped, a minus is
        // copied, then leading zeros go while more than one digit is left.
        if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
        if (!exp.empty() && exp.front() == '-') {
            out += '-';
            exp.remove_prefix(1);
        }
        while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
        out += exp;
        return out;
    }
    std::string out = plain_number_text(v);
    // Whole numbers come back without a point, so 40 becomes "40.0" while 80.5 stays as it is.
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

std::array<TextFormatRow, kTextFormatRowCount> text_format_rows(const pennon_text::TextFormat& f) {
    std::optional<std::string> color;
    // Two lower-case hex digits per channel: 255, 128, 0, 255 gives "Color(0xff8000ff)".
    if (f.color)
        color = fmt::format("Color(0x{:02x}{:02x}{:02x}{:02x})", f.color->r, f.color->g, f.color->b, f.color->a);
    std::optional<std::string> tabs;
    // A set but empty list gives "[]", an unset one nullopt; stops 40 and 80.5 give "[40.0,
    // 80.5]".
    if (f.tab_stops) {
        tabs = "[";
        bool first = true;
        for (const double stop : f.tab_stops->get()) {
            if (!first) *tabs += ", ";
            first = false;
            *tabs += tab_stop_text(stop);
        }
        *tabs += "]";
    }
    std::optional<std::string> align;
    if (f.align) align = align_text(*f.align);
    std::optional<std::string> display;
    if (f.display) display = display_text(*f.display);
    // The number of entries must match kTextFormatRowCount: one too many does not compile, one too
    // few leaves a last row with a null label.
    return {{
        {"Font Face", format_row_text(f.font)},
        {"Font Size", format_row_number(f.size)},
        {"Color", color},
        {"Align", align},
        {"Bold?", format_row_bool(f.bold)},
        {"Italic?", format_row_bool(f.italic)},
        {"Underline?", format_row_bool(f.underline)},
        {"Left Margin", format_row_number(f.left_margin)},
        {"Right Margin", format_row_number(f.right_margin)},
        {"Indent", format_row_number(f.indent)},
        {"Block Indent", format_row_number(f.block_indent)},
        {"Kerning?", format_row_bool(f.kerning)},
        {"Leading", format_row_number(f.leading)},
        {"Letter Spacing", format_row_number(f.letter_spacing)},
        {"Tab Stops", tabs},
        {"Bullet?", format_row_bool(f.bullet)},
        {"URL", format_row_text(f.url)},
        {"Target", format_row_text(f.target)},
        {"Display", display},
    }};
}

}  // namespace pennon_debug_ui
