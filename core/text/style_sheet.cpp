/*
 * Keeps text formats by selector and turns CSS text into rules, with converters for colours,
 * property names and font lists. The parser is one forward cursor, `pos_`, which the scanning
 * helpers move and the rule and block loops test against the text's length before reading. A
 * rule's selectors are gathered first, then its block is read into one property table that they
 * share. The first syntax error ends the parse and returns an error code in place of the rules
 * gathered so far.
 */
#include "core/text/style_sheet.hpp"

#include "base/try.hpp"

namespace pennon_text {
namespace {

bool is_css_space(std::uint16_t c) noexcept { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// `set` is NUL-terminated, so a zero code unit never matches. The cast keeps a set character above
// 127 from turning negative in the comparison.
bool in_set(std::uint16_t c, const char* set) noexcept {
    for (; *set; ++set)
        if (c == static_cast<unsigned char>(*set)) return true;
    return false;
}

}  // namespace

// Returns a copy, so changing the result leaves the stored style as it was; nullopt means no style
// is stored under that exact selector.
std::optional<TextFormat> StyleSheet::get_style(WStr selector) const {
    // The lookup key borrows nothing: copy once, only on the lookup path.
    auto it = styles_.find(Key{WString::from_wstr(selector)});
    if (it == styles_.end()) return std::nullopt;
    return it->second;
}

std::vector<WString> StyleSheet::selectors() const {
    std::vector<WString> out;
    out.reserve(styles_.size());
    for (const auto& [key, format] : styles_) out.push_back(WString::from_wstr(key.s.as_wstr()));
    return out;
}

// A second call for the same selector replaces the whole format; nothing is merged from the old
// one.
void StyleSheet::set_style(WString selector, TextFormat format) {
    styles_.insert_or_assign(Key{std::move(selector)}, std::move(format));
}

// Reads "#" and one to six hex digits as a plain number: "#ff8000" gives 0xff8000, and "#fff"
// gives 0xfff without doubling its digits. Every malformed input gives 0, which callers can't tell
// from black.
std::int32_t parse_css_color(WStr s) {
    if (s.is_empty() || s.at(0) != '#') return 0;
    std::uint32_t end = s.len();
    auto space = [](std::uint16_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    while (end > 1 && space(s.at(end - 1))) --end;
    std::uint32_t i = 1;
    // The limit counts a leading "+" as well, and it keeps the result at or below 0xffffff, so `v`
    // can't overflow.
    if (end - i > 6) return 0;
    if (i < end && s.at(i) == '+') ++i;
    if (i == end) return 0;
    std::int32_t v = 0;
    for (; i < end; ++i) {
        const std::uint16_t c = s.at(i);
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return 0;
        v = v * 16 + d;
    }
    return v;
}

// Removing a selector that isn't stored does nothing.
void StyleSheet::remove_style(WStr selector) { styles_.erase(Key{WString::from_wstr(selector)}); }

const char* css_error_text(CssError e) noexcept {
    switch (e) {
        case CssError::ExpectedSelectorEnd: return "expected \",\" or \"{\" after a selector";
        case CssError::UnexpectedEofSelector: return "the text ends inside a selector list";
        case CssError::ExpectedColon: return "expected \":\" after a property name";
        case CssError::UnexpectedEofProperty: return "the text ends inside a property";
    }
    return "";
}

// Returns whether the cursor moved, which the block parser uses to tell a name followed by a gap
// from one that runs straight into its colon.
bool CssStream::skip_whitespace_and_comments() {
    const std::uint32_t start = pos_;
    const std::uint32_t n = text_.len();
    for (;;) {
        while (pos_ < n && is_css_space(text_.at(pos_))) ++pos_;
        if (pos_ + 1 < n && text_.at(pos_) == '/' && text_.at(pos_ + 1) == '*') {
            std::uint32_t p = pos_ + 2;
            // The closing "*/" may not share the "*" of the opening "/*".
            while (p + 1 < n && !(text_.at(p) == '*' && text_.at(p + 1) == '/')) ++p;
            // A comment that is never closed swallows the rest of the text.
            pos_ = p + 1 < n ? p + 2 : n;
            continue;
        }
        break;
    }
    return pos_ != start;
}

// Leaves the cursor on the stop character, or at the end of the text when none is found, so
// callers must check `pos_` before reading it.
WStr CssStream::consume_until_any(const char* set) {
    const std::uint32_t start = pos_;
    const std::uint32_t n = text_.len();
    while (pos_ < n && !in_set(text_.at(pos_), set)) ++pos_;
    return text_.slice(start, pos_);
}

std::optional<std::uint32_t> CssStream::next_line_end(std::uint32_t from) {
    // Remembered between properties, so a long line is searched once.
    if (!line_end_known_ || from < line_end_from_ || from > line_end_) {
        std::uint32_t p = from;
        const std::uint32_t n = text_.len();
        while (p < n && text_.at(p) != '\n' && text_.at(p) != '\r') ++p;
        line_end_from_ = from;
        line_end_ = p;
        line_end_known_ = true;
    }
    // The cached end holds for any start from `line_end_from_` to `line_end_`, as no line break
    // lies between them. Reaching the end of the text counts as having no line end.
    if (line_end_ >= text_.len()) return std::nullopt;
    return line_end_;
}

std::expected<std::vector<CssRule>, CssError> CssStream::parse() {
    std::vector<CssRule> out;
    const std::uint32_t n = text_.len();
    for (;;) {
        skip_whitespace_and_comments();
        if (pos_ >= n) return out;
        std::vector<WStr> selectors;
        for (;;) {
            skip_whitespace_and_comments();
            WStr name = consume_until_any("\t\n\r ,{");
            // Empty names are dropped, so "a,,b {" gives two selectors.
            if (!name.is_empty()) selectors.push_back(name);
            skip_whitespace_and_comments();
            if (pos_ >= n) return std::unexpected(CssError::UnexpectedEofSelector);
            const std::uint16_t c = text_.at(pos_);
            ++pos_;
            if (c == ',') continue;
            if (c == '{') break;
            // Whitespace ends a name, so "a b {" fails here on the "b".
            return std::unexpected(CssError::ExpectedSelectorEnd);
        }
        // A block with no selector still yields one rule, under the empty selector.
        if (selectors.empty()) selectors.push_back(WStr());
        auto props = std::make_shared<CssProperties>();
        PENNON_TRY_VOID(parse_block(*props));
        std::shared_ptr<const CssProperties> shared = std::move(props);
        for (WStr s : selectors) out.emplace_back(s, shared);
    }
}

// Starts just past the "{" and stops past the "}". Text that ends between properties closes the
// block quietly, so "a{x:1;" parses, while "a{x:1" fails because its value has no terminator. A
// repeated property name keeps its last value.
std::expected<void, CssError> CssStream::parse_block(CssProperties& props) {
    const std::uint32_t n = text_.len();
    for (;;) {
        skip_whitespace_and_comments();
        if (pos_ >= n) return {};
        if (text_.at(pos_) == '}') {
            ++pos_;
            return {};
        }
        const std::uint32_t name_start = pos_;
        WStr name = consume_until_any(":\t\n\r ");
        if (skip_whitespace_and_comments() && pos_ < n) {
            if (text_.at(pos_) != ':') return std::unexpected(CssError::ExpectedColon);
            name = text_.slice(name_start, pos_);
        }
        if (pos_ >= n) return std::unexpected(CssError::UnexpectedEofProperty);
        ++pos_;  // the colon
        skip_whitespace_and_comments();
        const std::uint32_t value_start = pos_;
        WStr value = consume_until_any(";:}");
        if (pos_ >= n) return std::unexpected(CssError::UnexpectedEofProperty);
        std::uint16_t stop = text_.at(pos_);
        if (stop == ':') {
            // A second colon before any ";" or "}" suggests the value ended at its line break. In
            // "x: red\n y: 2;" the value of x becomes "red" and parsing resumes at y.
            if (auto nl = next_line_end(value_start)) {
                props.insert_or_assign(name, text_.slice(value_start, *nl));
                pos_ = *nl + 1;
                continue;
            }
            // With no line break left in the text, the colon belongs to the value, so it is read
            // again with colons allowed: "x: a:b;" gives "a:b".
            pos_ = value_start;
            value = consume_until_any(";}");
            if (pos_ >= n) return std::unexpected(CssError::UnexpectedEofProperty);
            stop = text_.at(pos_);
        }
        ++pos_;
        if (stop == ';') {
            props.insert_or_assign(name, value);
            continue;
        }
        // "}"
        for (std::uint32_t i = 0; i < value.len(); ++i) {
            // A last value closed by "}" instead of ";" is cut at its first line break, so "x:
            // red\n}" gives "red".
            if (value.at(i) == '\n' || value.at(i) == '\r') {
                value = value.slice(0, i);
                break;
            }
        }
        props.insert_or_assign(name, value);
        return {};
    }
}

// "font-size" becomes "fontSize". Returns nullopt for a name with no dash, so the caller can go on
// using the name it has.
std::optional<WString> transform_dashes_to_camel_case(WStr name) {
    bool has_dash = false;
    for (auto u : name)
        if (u == '-') has_dash = true;
    if (!has_dash) return std::nullopt;
    WString out = WString::with_capacity(name.len(), name.is_wide());
    bool marked = false;
    for (auto u : name) {
        // A dash is dropped and marks the next unit for upper case. A second dash in a row is
        // itself that next unit and is kept, so "a--b" gives "a-b", and a dash at the end
        // vanishes.
        if (u == '-' && !marked) {
            marked = true;
            continue;
        }
        if (marked) {
            out.push(u >= 'a' && u <= 'z' ? static_cast<std::uint16_t>(u - 'a' + 'A') : u);
            marked = false;
        } else {
            out.push(u);
        }
    }
    return out;
}

// Rewrites a comma-separated list, swapping three generic names for the player's device font
// names: "Arial, mono" becomes "Arial,_typewriter". The match is exact and case-sensitive, and
// other names pass through unchanged.
WString parse_font_list(WStr list) {
    WString out = WString::with_capacity(list.len(), list.is_wide());
    bool first = true;
    std::uint32_t start = 0;
    const std::uint32_t n = list.len();
    while (start <= n) {
        std::uint32_t end = start;
        while (end < n && list.at(end) != ',') ++end;
        std::uint32_t s = start;
        while (s < end && list.at(s) == ' ') ++s;
        WStr item = list.slice(s, end);
        if (!item.is_empty()) {
            // The comma goes before each kept item after the first, so empty items leave no stray
            // commas: "a,,b" gives "a,b".
            if (!first) out.push(',');
            first = false;
            if (item == WStr::from_latin1("mono")) out.push_str(WStr::from_latin1("_typewriter"));
            else if (item == WStr::from_latin1("sans-serif")) out.push_str(WStr::from_latin1("_sans"));
            else if (item == WStr::from_latin1("serif")) out.push_str(WStr::from_latin1("_serif"));
            else out.push_str(item);
        }
        // Steps over the comma; after the last item `start` becomes n + 1, which ends the loop.
        start = end + 1;
    }
    return out;
}

}  // namespace pennon_text
