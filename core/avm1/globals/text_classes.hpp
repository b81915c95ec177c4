#pragma once
// The text classes (TextField, TextFormat, StyleSheet, TextSnapshot): their
// payload records, what they share, and their steps of the class tables.
// They drive core/text's fields and formats and never lay text out.
#include <memory>
#include <optional>
#include <span>

#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "core/display/display_object.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/style_sheet.hpp"
#include "core/text/text_format.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_core::avm1::globals {

struct ClassTables;

// A TextFormat object's record, changed in place by its setters.
struct TextFormatCell {
    static constexpr bool gc_leaf = true;
    pennon_text::TextFormat format;
};

// A StyleSheet object's formats by lower-case selector; fields share them.
struct StyleSheetCell {
    static constexpr bool gc_leaf = true;
    std::shared_ptr<pennon_text::StyleSheet> sheet;
};

// The fonts a field's movie sees, for one change of the field.
class TextFieldFonts {
public:
    TextFieldFonts(UpdateContext& ctx, const pennon_display::DisplayObject& field);
    pennon_text::LayoutContext& get() { return layout_; }

private:
    pennon_library::Library library_;
    std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> movie_;
    pennon_library::LibraryLayoutContext layout_;
};

// The field record of a text-field display object; null for others.
pennon_text::EditTextData* text_field_data(const pennon_display::DisplayObject& d);
// After a change: the display record's bounds follow the field's, the
// cached bitmaps go stale.
void text_field_changed(UpdateContext& ctx, const pennon_display::DisplayObject& d);

namespace text_format {
// The record of a TextFormat object; none for other objects.
const pennon_text::TextFormat* format_of(Object o);
// A new TextFormat object of the environment serving the activation's
// version, holding a copy of `format`.
Object new_text_format(Activation& activation, const pennon_text::TextFormat& format);
}  // namespace text_format

namespace text_field {
// The constructor's step on a display list's new field object.
void construct_on(Activation& activation, Object field_object);
}  // namespace text_field

namespace style_sheet {
std::shared_ptr<pennon_text::StyleSheet> sheet_of(Object o);
}  // namespace style_sheet

}  // namespace pennon_core::avm1::globals
