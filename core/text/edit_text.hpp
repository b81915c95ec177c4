#pragma once
// The state of a text field: its rich text, the layout of that text, the
// field rectangle, flags, scrolling and the settings drawing reads. Display
// objects hold one; every change that can move text ends in relayout_from.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/common/swf_movie.hpp"
#include "core/text/edit_restrict.hpp"
#include "core/text/html_reader.hpp"
#include "core/text/html_writer.hpp"
#include "core/text/layout.hpp"
#include "core/text/text_boundaries.hpp"
#include "core/text/text_format.hpp"
#include "platform/clock.hpp"
#include "swf/types/text.hpp"

namespace pennon_text {

class StyleSheet;
class EditHost;

struct EditTextFlag {
    static constexpr std::uint16_t FIRING_VARIABLE_BINDING = 0x0001;
    static constexpr std::uint16_t HAS_BACKGROUND = 0x0002;
    static constexpr std::uint16_t READ_ONLY = 0x0008;
    static constexpr std::uint16_t PASSWORD = 0x0010;
    static constexpr std::uint16_t MULTILINE = 0x0020;
    static constexpr std::uint16_t WORD_WRAP = 0x0040;
    static constexpr std::uint16_t USE_OUTLINES = 0x0100;
    static constexpr std::uint16_t HTML = 0x0200;
    static constexpr std::uint16_t WAS_STATIC = 0x0400;
    static constexpr std::uint16_t BORDER = 0x0800;
    static constexpr std::uint16_t NO_SELECT = 0x1000;
    static constexpr std::uint16_t CONDENSE_WHITE = 0x2000;
    static constexpr std::uint16_t ALWAYS_SHOW_SELECTION = 0x4000;
    static constexpr std::uint16_t DEFAULT_FORMAT_CHANGED = 0x8000;
};

// Parts of the layout the field's drawing outlines, for the debug windows.
struct LayoutDebugBox {
    static constexpr std::uint8_t TEXT = 0x1;
    static constexpr std::uint8_t LINE = 0x2;
    static constexpr std::uint8_t BOX = 0x4;
    static constexpr std::uint8_t CHARACTER = 0x8;
};

enum class AutoSizeMode : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3 };
const char* debug_name(AutoSizeMode m) noexcept;

// A 2x3 matrix in Twips.
struct FieldMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Where the field stands: its concatenated matrix to the stage (without its
// own scroll rectangle). Only the linear part is read.
struct FieldPlacement {
    double a = 1, b = 0, c = 0, d = 1;
    // hypot(c, d) / hypot(a, b), negated for a mirroring matrix.
    double device_ratio() const noexcept;
};

struct LayoutKey {
    bool has_width = false;
    std::int32_t width = 0;
    LayoutParams params;
    bool operator==(const LayoutKey& o) const noexcept;
};

struct TextSelection {
    std::size_t from = 0, to = 0;
    // When the selection was last set: a caret blinks from here.
    pennon_platform::Instant blink_epoch{};
};

// The text an input method is composing, shown in the field over
// [start, end).
struct ImeComposition {
    std::string text;  // UTF-8, as the host reported it
    std::size_t start = 0, end = 0;
};

// A link the mouse pressed on, for the player to follow.
struct PressedLink {
    WString url, target;
};

// Drawing's last answer whether all of the field's drawn content lies inside
// its text area, with the inputs it was found for; a relayout voids it.
struct TextInsideCache {
    std::uint64_t generation = 0;
    std::optional<std::pair<std::size_t, std::size_t>> selection;
    std::int32_t area[4] = {0, 0, 0, 0};
    std::size_t first = 0, end = 0;
    double matrix[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t margin = 0;
    std::uint8_t result = 2;  // 0 outside, 1 inside, 2 none stored
};

// What the tag's movie supplies to creation.
struct EditTextMovie {
    std::uint8_t swf_version = 10;
    pennon_common::tag_utils::Encoding encoding = pennon_common::tag_utils::Encoding::Utf8;
    bool is_avm2 = false;
    // The font character of the tag's font id, when that character is a font.
    const Font* font = nullptr;
};

class EditTextData {
public:
    static EditTextData from_swf_tag(LayoutContext& ctx, const swf::types::EditText& tag, const EditTextMovie& movie,
                                     const FieldPlacement& placement = {});
    // The DefineEditText record of a script-made field and its translation.
    static swf::types::EditText script_tag(double width, double height);
    static std::pair<std::int32_t, std::int32_t> script_translation(double x, double y);

    const WString& text() const noexcept { return spans_.text(); }
    WString html_text() const;
    // htmlText as a script reads it: the field remembers where the last
    // paragraph of what it wrote begins, so that the page written back
    // extended is read from there (`htmlText +=`).
    WString html_text_for_script();
    // What the field's HTML became after an extended page was read from its
    // last paragraph: the first `keep` units of the HTML last written for the
    // script, then `tail`.
    struct HtmlContinuation {
        std::size_t keep = 0;
        WString tail;
    };
    // `known_prefix` units of `text` are known by the caller to equal the
    // current text: a text that only extends it is appended, not compared.
    // True when the field's text is now `text` as given (no style sheet read
    // it as HTML, memory admission did not refuse it).
    bool set_text(LayoutContext& ctx, WStr text, std::size_t known_prefix = 0);
    // `known_prefix` units of `text` are known by the caller to be the HTML
    // html_text_for_script last gave; a page that only extends it is read
    // from its last paragraph on, and the new HTML comes back as a
    // continuation of the old. `known_source` units are known to be the page
    // last set: one that extends it is read on from the last place the read
    // of that page could be gone on from.
    std::optional<HtmlContinuation> set_html_text(LayoutContext& ctx, WStr text, std::size_t known_prefix = 0,
                                                  std::size_t known_source = 0);
    // Whether `page`, the HTML html_text_for_script last gave, followed by
    // more can be read on from its last paragraph; then append_html_text
    // sets page + `appended` reading only that paragraph and `appended`.
    bool html_extends(WStr page);
    std::optional<HtmlContinuation> append_html_text(LayoutContext& ctx, WStr page, WStr appended);
    void parse_html(WStr text);
    void replace_text(LayoutContext& ctx, std::size_t from, std::size_t to, WStr text);
    void set_style_sheet(LayoutContext& ctx, std::shared_ptr<const StyleSheet> sheet);
    // Anti-alias (0 normal, 1 advanced) and grid fit (0 none, 1 pixel, 2 subpixel).
    void set_render_settings(LayoutContext& ctx, std::uint8_t anti_alias, std::uint8_t grid_fit, float thickness,
                             float sharpness);

    // The same settings kept without a layout (scripts' setters).
    void store_render_settings(std::uint8_t anti_alias, std::uint8_t grid_fit, float thickness,
                               float sharpness) noexcept {
        anti_alias_type_ = anti_alias;
        grid_fit_type_ = grid_fit;
        thickness_ = thickness;
        sharpness_ = sharpness;
    }

    void relayout_from(LayoutContext& ctx, std::optional<std::size_t> from);
    // Relays out after the whole text was replaced, from where it first
    // differs from `old`.
    void relayout_changed(LayoutContext& ctx, const FormatSpans& old, bool changed_format);
    // Relays out when the device scale changed under scale-dependent metrics.
    void update_device_scale(LayoutContext& ctx);
    void set_placement(const FieldPlacement& p) { placement_ = p; }

    // Geometry: every reader applies the pending bounds first.
    const LayoutRect& bounds();
    void set_width(LayoutContext& ctx, double width_px);
    void set_height(LayoutContext& ctx, double height_px);
    void set_bounds(LayoutContext& ctx, const LayoutRect& r);
    std::pair<std::int32_t, std::int32_t> measure_text(LayoutContext& ctx);
    FieldMatrix layout_to_local_matrix() const;
    std::optional<std::pair<std::int32_t, std::int32_t>> local_to_layout(double x, double y) const;

    std::size_t scroll() const noexcept { return scroll_; }
    double hscroll() const noexcept { return hscroll_; }
    std::size_t maxscroll() const;
    std::size_t bottom_scroll() const;
    std::int32_t maxhscroll() const;
    // True when the value changed (the caller notifies "onScroller"/"scroll").
    bool set_scroll(double value);
    void set_hscroll(double px) { hscroll_ = px; }

    const FormatSpans& spans() const noexcept { return spans_; }
    FormatSpans& spans_mut() noexcept { return spans_; }
    // The layout of the text as it now stands: a field marked stale by a
    // change is laid out here, once, with the fonts the change was made with.
    const Layout& layout() const {
        if (stale_) make_layout();
        return layout_;
    }
    std::uint16_t flags() const noexcept { return flags_; }
    void set_flags(std::uint16_t f) noexcept { flags_ = f; }
    bool has_flag(std::uint16_t f) const noexcept { return (flags_ & f) != 0; }
    AutoSizeMode autosize() const noexcept { return autosize_; }
    void set_autosize(AutoSizeMode m) noexcept { autosize_ = m; }
    const std::optional<TextSelection>& selection() const noexcept { return selection_; }
    // Clamps both ends to the text and restarts the caret's blink; true when
    // what is drawn changed (the caller invalidates the cached bitmaps).
    bool set_selection(std::optional<TextSelection> s) noexcept;
    void reset_selection_blinking() noexcept {
        if (selection_) selection_->blink_epoch = pennon_platform::now();
    }

    // --- typing and editing commands (edit_input.cpp) ---
    void text_input(LayoutContext& ctx, EditHost& host, WStr text);
    void text_control_input(LayoutContext& ctx, EditHost& host, EditCommand command);
    std::size_t find_new_position(EditCommand command, std::size_t index) const {
        return pennon_text::find_new_position(spans_.text(), command, index);
    }
    void set_restrict(std::optional<WStr> value) { restrict_ = EditTextRestrict::parse(value); }
    std::optional<WString> restrict() const { return restrict_.value(); }
    const EditTextRestrict& restrict_filter() const noexcept { return restrict_; }
    void set_max_chars(std::int32_t n) noexcept { max_chars_ = n; }
    // Input-method compositions: a preedit text replaces the selection, then
    // the composition's own range; the caret follows the preedit's cursor. An
    // empty preedit drops the composition; a commit types its text.
    void ime_preedit(LayoutContext& ctx, EditHost& host, std::string_view utf8,
                     std::optional<std::pair<std::size_t, std::size_t>> cursor);
    void ime_commit(LayoutContext& ctx, EditHost& host, std::string_view utf8);
    void ensure_ime_finished(LayoutContext& ctx);
    const std::optional<ImeComposition>& ime_composition() const noexcept { return ime_composition_; }
    // The caret's box in layout space (one pixel wide, the line's height); none
    // without a selection or a line holding the caret.
    std::optional<LayoutRect> caret_layout_box() const;
    // The last caret area told to the host (window pixels: x, y, width, height).
    std::optional<std::array<double, 4>> ime_cursor_area;

    // --- selection, caret and mouse (edit_selection.cpp) ---
    // Keeps the caret in view horizontally, from the scroll `start_px`; true
    // when hscroll changed.
    bool scroll_to_caret(double start_px);
    // Points are in the field's local twips.
    std::optional<std::size_t> local_position_to_index(double x, double y) const;
    // Click kind 0 a character, 1 a word, 2 a line.
    TextSelection calculate_selection_at(std::size_t index, std::uint8_t click_kind) const;
    std::optional<std::size_t> line_index_at_point(double x, double y) const;
    bool is_link_at(double x, double y) const;
    // A mouse press at the index the point gave (none: off the text), with
    // the player's click count; the link under it, if any, to follow.
    std::optional<PressedLink> press_at(std::optional<std::size_t> index, std::uint32_t click_index);
    // A drag from the press's anchor to the index under the pointer.
    bool drag_to(std::size_t index);
    // The wheel in lines; true when the scroll changed.
    bool wheel_scroll(double delta_lines);
    // (index, click index) of the last press in a selectable field.
    std::optional<std::pair<std::size_t, std::uint32_t>> drag_anchor;
    // Set while the field takes keyboard text input; focus tracking clears it.
    bool has_text_focus() const noexcept { return text_focus_; }
    void set_text_focus(bool on) noexcept { text_focus_ = on; }
    bool has_small_text() const { return layout(), has_small_text_; }
    bool layout_scale_dependent() const { return layout(), layout_scale_dependent_; }
    const std::optional<LayoutKey>& layout_key() const { return layout(), layout_key_; }
    // Whether a change waits to be laid out.
    bool layout_stale() const noexcept { return stale_.has_value(); }
    std::uint8_t anti_alias_type() const noexcept { return anti_alias_type_; }
    std::uint8_t grid_fit_type() const noexcept { return grid_fit_type_; }
    float thickness() const noexcept { return thickness_; }
    float sharpness() const noexcept { return sharpness_; }
    std::int32_t max_chars() const noexcept { return max_chars_; }

    // The line at a point in the field's local twips: none outside the
    // bounds less the gutter; above all lines the first, below them the last.
    std::optional<std::size_t> line_index_at_point(std::int32_t x, std::int32_t y) const;
    // The position after the last line break before `index`, 0 without one;
    // none past the text's end.
    std::optional<std::size_t> paragraph_start_index_at(std::size_t index) const;
    const std::optional<WString>& initial_text() const noexcept { return initial_text_; }
    const WString& variable() const noexcept { return variable_; }
    void set_variable(WString name) { variable_ = std::move(name); }
    std::uint8_t swf_version() const noexcept { return swf_version_; }

    swf::Color background_color{255, 255, 255, 255};
    // LayoutDebugBox bits.
    std::uint8_t layout_debug_boxes = 0;
    swf::Color border_color{0, 0, 0, 255};
    FontType embedded_font_type = FontType::Embedded;
    bool mouse_wheel_enabled = true;
    // Bumped by every relayout: drawing caches compare it.
    std::uint64_t layout_generation = 0;
    TextInsideCache inside_cache;

private:
    std::int32_t layout_width() const;
    LayoutParams layout_params(LayoutContext& ctx) const;
    std::pair<float, float> device_scales(LayoutContext& ctx) const;
    std::optional<Layout> relayout_incremental(LayoutContext& ctx, std::size_t from, const LayoutParams& params,
                                               std::int32_t width) const;
    // What a relayout asked for and the layout is made from when first read:
    // the key and, for autosize, the bounds and flags as they were then.
    struct StaleLayout {
        std::shared_ptr<LayoutContext> ctx;
        std::optional<std::size_t> from;
        LayoutKey key;
        LayoutRect bounds;
        AutoSizeMode autosize = AutoSizeMode::None;
        std::uint16_t flags = 0;
        double device_ratio = 1.0;
    };
    void make_layout() const;
    void make_layout(LayoutContext& ctx, const StaleLayout& s) const;
    // The bounds bounds() would give, without applying them.
    const LayoutRect& current_bounds() const {
        settle_bounds();
        return pending_bounds_ ? *pending_bounds_ : bounds_;
    }
    // Only autosize makes the bounds wait for the layout.
    void settle_bounds() const {
        if (stale_ && stale_->autosize != AutoSizeMode::None) make_layout();
    }
    // Asks memory admission for what laying the text out at `width` would
    // hold more than the current layout; refused, the field drops its text.
    void admit_layout(bool word_wrap, std::int32_t width);
    // Line breaks and tabs of the text's first `counted_` units, for the
    // weight: a text grown at its end counts only what it gained.
    struct BreakCounts {
        std::size_t counted = 0;
        std::uint64_t breaks = 0, tabs = 0;
        double min_size = 0.0;  // the smallest span size over the counted text
    };
    BreakCounts break_counts_;

    FormatSpans spans_;
    // Made on first read after a change (see layout()).
    mutable Layout layout_;
    mutable std::optional<StaleLayout> stale_;
    // The bytes admission was asked for the current layout's text, and the
    // length and width that were weighed.
    std::uint64_t layout_weight_ = 0;
    std::optional<std::tuple<std::size_t, bool, std::int32_t>> weighed_;
    mutable std::optional<LayoutKey> layout_key_;
    // The spans' revision and the fonts' the layout was made at.
    mutable std::optional<std::pair<std::uint64_t, std::uint64_t>> laid_out_;
    mutable bool layout_scale_dependent_ = false;
    mutable bool has_small_text_ = false;
    LayoutRect bounds_;
    mutable std::optional<LayoutRect> pending_bounds_;
    std::uint16_t flags_ = 0;
    AutoSizeMode autosize_ = AutoSizeMode::None;
    std::size_t scroll_ = 1;
    double hscroll_ = 0.0;
    std::int32_t max_chars_ = 0;
    std::uint8_t anti_alias_type_ = 0;
    std::uint8_t grid_fit_type_ = 1;
    float thickness_ = 0.0f, sharpness_ = 0.0f;
    // The text changed by editing: relaid out from `from`, caret after.
    void replace_selected(LayoutContext& ctx, std::size_t from, std::size_t to, WStr text);
    // The caret's x at `index` and the line it stands on: the left edge of
    // that character, else the right edge of the one before.
    std::optional<std::pair<std::int32_t, const LayoutLine*>> caret_position(std::size_t index) const;
    const LayoutLine* line_holding(std::size_t index) const;

    std::optional<TextSelection> selection_;
    EditTextRestrict restrict_;
    std::optional<ImeComposition> ime_composition_;
    bool text_focus_ = false;
    std::shared_ptr<const StyleSheet> style_sheet_;
    std::optional<WString> source_html_text_;
    // The HTML last written for a script, while the layout generation is
    // `generation`: its length, where its last paragraph begins in it and in
    // the text, and whether reading it was found to give these spans back.
    struct WrittenHtml {
        std::size_t len = 0;
        LastParagraph last;
        bool reads_back = false;
        std::uint64_t generation = 0;
    };
    std::optional<WrittenHtml> written_html_;
    // The page last read, while the layout generation is `generation`: its
    // length and where its read can be gone on from.
    struct ReadPage {
        std::size_t len = 0;
        HtmlResume resume;
        std::uint64_t generation = 0;
    };
    std::optional<ReadPage> read_page_;
    bool pages_resumable() const;
    void note_read_page(std::size_t len, std::size_t text_len, std::optional<HtmlResume> resume);
    void append_source(LayoutContext& ctx, WStr text);
    bool html_appendable(WStr text, std::size_t known_prefix);
    // `rest` is the HTML from the last paragraph written on, `len` the whole's length.
    std::optional<HtmlContinuation> append_html(LayoutContext& ctx, WStr rest, std::size_t len);
    FormatSpans read_html(WStr html) const;
    std::optional<WString> initial_text_;
    WString variable_;
    std::uint8_t swf_version_ = 10;
    FieldPlacement placement_;
};

}  // namespace pennon_text
