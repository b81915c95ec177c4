#pragma once
// The records of the text engine's objects: content elements, element and
// font formats, tab stops and text blocks. Enumerated values are kept as the
// position of their name in the tables below.
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/service_allocators.hpp"

namespace pennon_avm2_flash::engine {

using Names = std::span<const char* const>;
extern const Names kBaselineNames, kBreakNames, kDigitCaseNames, kDigitWidthNames, kKerningNames, kLigatureNames,
    kRotationNames, kTypographicCaseNames, kFontLookupNames, kTabAlignmentNames;
// The position of an exact name, none for any other.
std::optional<std::uint8_t> name_position(avm2::AvmString s, Names names);

enum class ContentKind : std::uint8_t { Uninitialised, Text, Group, Graphic };

struct ContentElementRecord {
    std::optional<avm2::Object> element_format, event_mirror;
    std::uint8_t text_rotation = 1;  // rotate0
    ContentKind kind = ContentKind::Uninitialised;
    std::optional<Value> text;           // a text element's String
    std::vector<avm2::Object> children;  // a group's elements
    void trace(pennon_gc::Tracer& t) const {
        t.visit(element_format);
        t.visit(event_mirror);
        t.visit(text);
        t.visit(children);
    }
};

struct ElementFormatRecord {
    std::uint8_t alignment_baseline = 6, dominant_baseline = 5, break_opportunity = 2, digit_case = 0, digit_width = 0,
                 kerning = 2, ligature_level = 0, text_rotation = 0, typographic_case = 2;
    double alpha = 1, baseline_shift = 0, font_size = 12, tracking_left = 0, tracking_right = 0;
    std::uint32_t color = 0;
    std::optional<avm2::Object> font_description;
    std::optional<Value> locale;
    bool locked = false;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(font_description);
        t.visit(locale);
    }
};

struct FontDescriptionRecord {
    std::optional<Value> font_name;
    bool bold = false, italic = false, cff = true, horizontal_stem = true, locked = false;
    std::uint8_t font_lookup = 0;
    void trace(pennon_gc::Tracer& t) const { t.visit(font_name); }
};

struct TabStopRecord {
    std::uint8_t alignment = 3;  // start
    double position = 0;
    std::optional<Value> decimal_alignment_token;
    void trace(pennon_gc::Tracer& t) const { t.visit(decimal_alignment_token); }
};

struct TextBlockRecord {
    bool apply_non_linear_font_scaling = false;
    std::optional<avm2::Object> baseline_font_description, tab_stops, text_justifier, content, first_line;
    double baseline_font_size = 12;
    std::uint8_t baseline_zero = 5;  // roman
    std::int32_t bidi_level = 0;
    std::uint8_t line_rotation = 1;               // rotate0
    std::optional<std::uint8_t> creation_result;  // 0 complete, 3 success
    void trace(pennon_gc::Tracer& t) const {
        t.visit(baseline_font_description);
        t.visit(tab_stops);
        t.visit(text_justifier);
        t.visit(content);
        t.visit(first_line);
    }
};

// The record of an object of that kind; none for any other value.
template <class R>
const R* record_of(Value v, avm2::ObjectKind kind) {
    if (!v.is_object() || v.as_object().kind != kind) return nullptr;
    return &avm2::payload_of<R>(v.as_object());
}
template <class R>
R& record_mut(Context& cx, avm2::Object o) {
    return static_cast<avm2::PayloadObjectData<R>&>(o.ptr.write(cx.mc())).payload;
}

const ContentElementRecord* content_of(Value v);
const ElementFormatRecord* element_format_of(Value v);
const FontDescriptionRecord* font_description_of(Value v);

// A content element's text: a text element's String or null, a group's
// children's texts folded in order (null when the fold ends with none),
// "" for a graphic, null for an element not yet set.
Value element_text(Context& cx, avm2::Object element);

// A new Vector of the element type of `like` (or of ContentElement) holding the objects.
Result<Value> new_element_vector(Context& cx, std::span<const avm2::Object> items);

}  // namespace pennon_avm2_flash::engine
