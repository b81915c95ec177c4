#pragma once
// Rich text: one string cut into runs of complete character and paragraph
// formats, and the optional-attribute format that scripts, style sheets and
// the HTML reader hand in. Positions count units of the text; paragraphs end
// with "\r".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/text/shared_values.hpp"
#include "swf/value_types.hpp"

namespace pennon_text {

class StyleSheet;

// Start and End name the line's reading edges; fields read left to right,
// so they lay out as Left and Right but read back as set.
enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3, Start = 4, End = 5 };
constexpr TextAlign physical_align(TextAlign a) noexcept {
    return a == TextAlign::Start ? TextAlign::Left : a == TextAlign::End ? TextAlign::Right : a;
}
enum class TextDisplay : std::uint8_t { Block = 0, Inline = 1, None = 2 };
const char* debug_name(TextDisplay d) noexcept;

// Every attribute set or unset.
struct TextFormat {
    std::optional<SharedStr> font;
    std::optional<double> size;
    std::optional<swf::Color> color;
    std::optional<TextAlign> align;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<double> left_margin;
    std::optional<double> right_margin;
    std::optional<double> indent;
    std::optional<double> block_indent;
    std::optional<bool> kerning;
    std::optional<double> leading;
    std::optional<double> letter_spacing;
    std::optional<TabStops> tab_stops;
    std::optional<bool> bullet;
    std::optional<SharedStr> url;
    std::optional<SharedStr> target;
    std::optional<TextDisplay> display;

    // Each attribute of self that is set wins (an empty font counts as unset).
    TextFormat mix_with(TextFormat other) &&;
};

enum class ImageSide : std::uint8_t { Left, Right };

struct TextSpanImage {
    WString src;
    std::optional<WString> id;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<ImageSide> align;
    std::optional<double> hspace;
    std::optional<double> vspace;
    bool check_policy_file = false;

    friend bool operator==(const TextSpanImage& a, const TextSpanImage& b) noexcept;
};

struct TextSpan {
    std::size_t span_length = 0;
    SharedStr font;
    double size = 12.0;
    swf::Color color{0, 0, 0, 0};
    TextAlign align = TextAlign::Left;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double left_margin = 0.0;
    double right_margin = 0.0;
    double indent = 0.0;
    double block_indent = 0.0;
    bool kerning = false;
    double leading = 0.0;
    double letter_spacing = 0.0;
    TabStops tab_stops;
    bool bullet = false;
    SharedStr url;
    SharedStr target;
    TextDisplay display = TextDisplay::Block;
    // Immutable once placed, so copies of a span share it.
    std::shared_ptr<const TextSpanImage> image;

    // A new span of `length` given `format`, display forced to Block.
    static TextSpan with_format(std::size_t length, const TextFormat& format);

    void set_text_format(const TextFormat& format);
    TextFormat get_text_format() const;
    // Every field but the length equal (floats by value).
    bool equal_format(const TextSpan& other) const noexcept;
};

class FormatSpans {
public:
    FormatSpans();

    static FormatSpans from_text(WString text, TextFormat format);
    // Flash's HTML subset read with an optional style sheet; never fails.
    static FormatSpans from_html(WStr html, TextFormat default_format, const StyleSheet* style_sheet, bool is_multiline,
                                 bool condense_white, std::uint8_t swf_version);
    // Built from pieces whose spans may not be canonical yet; normalises.
    static FormatSpans from_parts(WString text, std::vector<TextSpan> spans, TextFormat default_format);

    const WString& text() const noexcept { return text_; }
    const WString& displayed_text() const noexcept { return displayed_text_; }
    void set_displayed_text(WString s);
    const std::vector<TextSpan>& spans() const noexcept { return spans_; }
    const TextFormat& default_format() const noexcept { return default_format_; }

    void replace_text(std::size_t from, std::size_t to, WStr replacement);
    // Everything from `from` on replaced by the text and spans of `tail`, in
    // the time of what goes and comes: a page grown at its end is not walked.
    void replace_from(std::size_t from, FormatSpans tail);
    void set_text_format(std::size_t from, std::size_t to, const TextFormat& format);
    TextFormat get_text_format(std::size_t from, std::size_t to) const;
    void set_default_format(TextFormat format);
    void normalize();

    // Test access: spans as given, to check the repairs of normalize.
    std::vector<TextSpan>& spans_mut() noexcept {
        touch();
        return spans_;
    }

    // Stays while the spans stay: every change, and every new set of spans,
    // takes a number never given before (a copy keeps its original's).
    std::uint64_t revision() const noexcept { return revision_.value; }

    // The first position where the two differ in a unit or a format (the
    // shorter length when one is a prefix of the other): what lies before it
    // lays out the same in both.
    static std::size_t first_difference(const FormatSpans& a, const FormatSpans& b) noexcept;

    // Index of the span holding position p and that span's start.
    std::optional<std::pair<std::size_t, std::size_t>> span_at(std::size_t p) const;

private:
    void break_at(std::size_t p);
    static std::uint64_t next_revision() noexcept;
    void touch() noexcept { revision_.value = next_revision(); }
    // A copy keeps the number; what is moved from takes a new one.
    struct Revision {
        std::uint64_t value = next_revision();
        Revision() = default;
        Revision(const Revision&) = default;
        Revision& operator=(const Revision&) = default;
        Revision(Revision&& o) noexcept : value(o.value) { o.value = next_revision(); }
        Revision& operator=(Revision&& o) noexcept {
            value = o.value;
            o.value = next_revision();
            return *this;
        }
    };

    Revision revision_;
    WString text_;
    WString displayed_text_;
    std::vector<TextSpan> spans_;
    TextFormat default_format_;
};

}  // namespace pennon_text
