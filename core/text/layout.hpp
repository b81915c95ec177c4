#pragma once
// Text layout: rich text cut into lines of positioned boxes (runs of one
// format, and bullets), in Twips with y down; the first line's top is 0 and
// x = 0 is the left edge of the text area.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/text/font_set.hpp"
#include "core/text/text_format.hpp"

namespace pennon_text {

struct LayoutRect {
    std::int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    LayoutRect united(const LayoutRect& o) const noexcept;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct LayoutParams {
    float device_scale_y = 1.0f;
    float device_scale_length = 1.0f;
    std::uint8_t swf_version = 8;
    FontType font_type = FontType::Embedded;
    bool is_input = false;
    bool word_wrap = false;
    bool subpixel_advances = false;
    bool normal_anti_alias = false;
};

// The boxes of one span share its complete format and its font set: a long
// text makes many boxes of few spans.
struct TextBox {
    std::shared_ptr<const TextFormat> format;
    // The pen after each code unit of start..end.
    std::vector<std::int32_t> pen;
    TextRunParams params;
    std::shared_ptr<const FontSet> font_set;
    std::size_t start = 0, end = 0;
    bool underline = false;
};

struct BulletBox {
    std::shared_ptr<const TextFormat> format;
    TextRunParams params;
    std::shared_ptr<const FontSet> font_set;
    std::size_t position = 0;
};

struct LayoutBox {
    LayoutRect bounds;
    std::variant<TextBox, BulletBox> content;
    bool is_last = false;

    const TextBox* text() const noexcept { return std::get_if<TextBox>(&content); }
    const BulletBox* bullet() const noexcept { return std::get_if<BulletBox>(&content); }
    // "Text box" or "Bullet box".
    const char* kind_name() const noexcept;
    std::size_t start() const noexcept;
    std::size_t end() const noexcept;
};

struct LayoutLine {
    std::vector<LayoutBox> boxes;
    std::size_t index = 0;
    LayoutRect bounds;
    std::size_t start = 0, end = 0;
    std::size_t span_start = 0;
    // The span whose format governs the line (the one at `span_start`), as it
    // was laid out: a relayout resuming after this line reads it here rather
    // than walking the spans back to it, which may be the text's first.
    std::shared_ptr<const TextSpan> line_span;
    std::optional<LayoutRect> text_bounds;
    std::int32_t ascent = 0, descent = 0, leading = 0;
    std::int32_t top = 0;
    // The union of the bounds and text bounds of this line and all before it,
    // and whether any of them draws small text: a relayout that keeps the
    // lines before an edit resumes from these instead of walking them.
    LayoutRect bounds_so_far;
    std::optional<LayoutRect> text_bounds_so_far;
    bool small_text_so_far = false;

    // The left and right x of the character at `index`, when a text box has it.
    std::optional<std::pair<std::int32_t, std::int32_t>> char_x_bounds(std::size_t index) const;
};

struct Layout {
    std::vector<LayoutLine> lines;
    LayoutRect bounds;
    std::int32_t text_width = 0, text_height = 0;
    bool uses_windows_metrics = false;
    bool uses_device_font = false;
    // A box of normal anti-aliasing in a font with small-text metrics.
    bool has_small_text = false;
};

class LayoutBuilder {
public:
    LayoutBuilder(LayoutContext& ctx, const LayoutParams& params, WStr text, std::int32_t width);

    void lay_out_span(std::size_t start, WStr text, const TextSpan& span, std::size_t span_start, bool continuing);
    Layout end_layout(const FormatSpans& spans);
    // Resumes after kept lines: the next line is `next_index` at `top`, the
    // first of a paragraph, governed by `span` that starts at `span_start`.
    void resume(std::vector<LayoutLine> kept, std::size_t next_index, std::int32_t top,
                std::shared_ptr<const TextSpan> span, std::size_t span_start, bool uses_windows_metrics,
                bool uses_device_font);

private:
    struct Metrics {
        std::int32_t size = 0, ascent = 0, descent = 0, leading = 0;
    };

    FontSet resolve_font(const TextSpan& span);
    TextRunParams run_params(const TextSpan& span) const;
    std::int32_t start_offset(const TextSpan& span) const;
    void append_text(WStr text, std::size_t start, std::size_t end, const TextSpan& span);
    void append_text_fragment(WStr text, std::size_t start, std::size_t end, const TextSpan& span);
    void after_newline(double leading);
    void fixup_line(bool is_final, bool ends_paragraph, std::size_t end, const TextSpan& span);
    // Closes the line at `end` and opens the next one below it.
    void wrap_line(std::size_t end, const TextSpan& span, bool first_of_paragraph, bool ends_paragraph);
    // Code units of `rest` that fit in `remaining`; 0 when none.
    std::uint32_t fit(WStr rest, std::int64_t remaining, bool line_empty, const TextRunParams& params,
                      bool& unbroken) const;
    bool swf8() const noexcept { return params_.swf_version >= 8; }

    LayoutContext& ctx_;
    LayoutParams params_;
    WStr text_;
    std::int32_t width_;
    std::vector<LayoutLine> lines_;
    std::vector<LayoutBox> boxes_;
    TextSpan line_span_;
    std::size_t line_span_start_ = 0;
    // line_span_ shared by the lines it governs; reset when line_span_ changes.
    std::shared_ptr<const TextSpan> line_span_kept_;
    std::shared_ptr<const FontSet> font_set_;
    // The complete formats and font sets of the last few spans, shared by the
    // boxes of every span equal to one of them: rich text mostly alternates
    // between a few formats, and a page of them keeps a few records.
    static constexpr std::size_t kRecent = 4;
    std::vector<std::pair<TextSpan, std::shared_ptr<const TextFormat>>> recent_formats_;
    std::vector<std::shared_ptr<const FontSet>> recent_font_sets_;
    std::size_t next_format_ = 0, next_font_set_ = 0;
    std::shared_ptr<const TextFormat> format_;
    const std::shared_ptr<const TextFormat>& format_of(const TextSpan& span);
    std::shared_ptr<const FontSet> share_font_set(FontSet set);
    std::int32_t pen_x_ = 0;
    std::int32_t top_ = 0;
    std::size_t next_index_ = 0;
    Metrics line_;
    double carry_ = 0.0;
    std::optional<LayoutRect> bounds_, text_bounds_;
    bool small_text_ = false;
    ResolveFlags flags_;
    bool first_of_paragraph_ = true;
};

// Whether a line may break between `prev` and `cur` by the rules of the SWF version.
bool break_allowed_between(char32_t prev, char32_t cur, std::uint8_t swf_version);

// The whole rich text laid out at `width` (Twips).
Layout lower_from_text_spans_known_width(const FormatSpans& spans, LayoutContext& ctx, const LayoutParams& params,
                                         std::int32_t width);

}  // namespace pennon_text
