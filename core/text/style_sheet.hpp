#pragma once
// Style sheets of text fields: the CSS reader, the conversions of CSS names
// to Flash names, and the store of formats by selector.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/text/text_format.hpp"
#include "wstr/common.hpp"
#include "wstr/ops.hpp"

namespace pennon_text {

struct WStrHash {
    std::size_t operator()(WStr s) const noexcept { return static_cast<std::size_t>(pennon_wstr::fnv1a_str(s)); }
    std::size_t operator()(const WString& s) const noexcept { return (*this)(s.as_wstr()); }
};
struct WStrEq {
    bool operator()(WStr a, WStr b) const noexcept { return pennon_wstr::ops::str_eq(a, b); }
};

// Formats stored by selector, compared exactly (case matters; either width).
class StyleSheet {
public:
    // Leaf in the arena: it holds no arena handles.
    static constexpr bool gc_leaf = true;

    std::optional<TextFormat> get_style(WStr selector) const;
    void set_style(WString selector, TextFormat format);
    void remove_style(WStr selector);
    void clear() noexcept { styles_.clear(); }
    std::size_t size() const noexcept { return styles_.size(); }
    // Every selector, in no particular order.
    std::vector<WString> selectors() const;

private:
    struct Key {
        WString s;
        friend bool operator==(const Key& a, const Key& b) noexcept { return pennon_wstr::ops::str_eq(a.s, b.s); }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept { return WStrHash{}(k.s); }
    };
    std::unordered_map<Key, TextFormat, KeyHash> styles_;
};

enum class CssError : std::uint8_t {
    ExpectedSelectorEnd = 0,    // a character other than "," or "{" after a selector
    UnexpectedEofSelector = 1,  // the text ends inside a selector list
    ExpectedColon = 2,          // a character other than ":" after a property name
    UnexpectedEofProperty = 3,  // the text ends inside a property
};
const char* css_error_text(CssError e) noexcept;

// Property name to value, slices of the source; a later value of a name wins.
using CssProperties = std::unordered_map<WStr, WStr, WStrHash, WStrEq>;
// One selector and its block; the selectors of one list share their block.
using CssRule = std::pair<WStr, std::shared_ptr<const CssProperties>>;

class CssStream {
public:
    explicit CssStream(WStr text) : text_(text) {}

    std::expected<std::vector<CssRule>, CssError> parse();
    // Whether anything was skipped.
    bool skip_whitespace_and_comments();
    // The slice up to the first unit of `set` (or the end); the position stays on it.
    WStr consume_until_any(const char* set);
    std::uint32_t position() const noexcept { return pos_; }

private:
    std::expected<void, CssError> parse_block(CssProperties& props);
    std::optional<std::uint32_t> next_line_end(std::uint32_t from);

    WStr text_;
    std::uint32_t pos_ = 0;
    // The first line end at or after line_end_from_, or the text's length.
    std::uint32_t line_end_from_ = 0;
    std::uint32_t line_end_ = 0;
    bool line_end_known_ = false;
};

// 'font-size' becomes 'fontSize'; a name without "-" comes back unchanged.
std::optional<WString> transform_dashes_to_camel_case(WStr name);
// '#ff0000' becomes 0xFF0000: "#", at most six characters after it once
// trailing white space is dropped, an optional "+" and hexadecimal digits;
// 0 for anything else. Three digits are a three-digit number.
std::int32_t parse_css_color(WStr text);
// 'Arial, sans-serif' becomes 'Arial,_sans'.
WString parse_font_list(WStr list);

}  // namespace pennon_text
