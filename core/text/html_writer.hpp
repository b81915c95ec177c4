#pragma once
// Rich text written back as Flash HTML: one P or LI element per paragraph
// with the TEXTFORMAT, FONT, A, B, I, U and IMG tags that change from one
// span to the next.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/text/text_format.hpp"

namespace pennon_text {

// In nesting order, outermost first.
enum class HtmlTag : std::uint8_t { TextFormat = 0, P, Li, Font, A, B, I, U };

struct FontState {
    SharedStr font;
    double size = 0.0;
    double letter_spacing = 0.0;
    swf::Color color{};
    bool kerning = false;

    static FontState of(const TextSpan& span);
    friend bool operator==(const FontState& a, const FontState& b) noexcept {
        return a.size == b.size && a.letter_spacing == b.letter_spacing && a.kerning == b.kerning && a.font == b.font &&
               a.color == b.color;
    }
};

class FormatState {
public:
    explicit FormatState(std::uint8_t swf_version) : swf_version_(swf_version) {}

    void set_span(const TextSpan& span);
    void open_tag(HtmlTag kind);
    void close_tags_till(HtmlTag kind);
    // A P or LI is open.
    bool in_paragraph() const noexcept;
    bool any_open() const noexcept { return !open_tags_.empty(); }
    std::size_t output_len() const noexcept { return output_.len(); }
    // Text of a span, escaped.
    void write_text(WStr piece);
    WString take_output() && { return std::move(output_); }

private:
    void write(const char* ascii);
    void write(WStr s) { output_.push_str(s); }
    void write_number(double v);
    // An attribute value between quotes that keep it whole.
    void write_value(WStr v);
    void write_image(const TextSpanImage& image);

    std::deque<FontState> open_fonts_;
    std::vector<HtmlTag> open_tags_;
    WString output_;
    TextSpan default_span_;
    const TextSpan* current_span_ = &default_span_;
    std::uint8_t swf_version_;
};

// Where the last paragraph of written HTML begins, in the HTML and in the
// text: every paragraph is written whole with its tags closed, so the HTML
// before it is that of the text before it.
struct LastParagraph {
    std::size_t html = 0;
    std::size_t text = 0;
};

// The HTML of rich text with spans, for a movie of `swf_version`: the writer
// behind a field's htmlText once its plain, source and empty cases are out.
WString write_html(const FormatSpans& spans, std::uint8_t swf_version, LastParagraph* last = nullptr);

// Shortest decimal form that reads back as the same value, never with an
// exponent ("12", "12.5", "NaN", "inf", "-inf").
std::string html_number(double v);

}  // namespace pennon_text
