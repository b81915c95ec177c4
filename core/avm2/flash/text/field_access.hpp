#pragma once
// How the TextField natives reach the field behind a script object: the
// field's record, the fonts its layout finds through the library, and the
// display record's bounds kept equal to the field's after every change.
#include <memory>
#include <optional>

#include "core/avm2/flash/display/glue.hpp"
#include "core/display/kinds.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/text/edit_text.hpp"

namespace pennon_avm2_flash {

// A text field receiver: the display object and its field state. The field
// is shared with the display record; nothing keeps it across script calls.
struct FieldRef {
    DisplayObject object;
    std::shared_ptr<pennon_text::EditTextData> field;
};
std::optional<FieldRef> field_receiver(Value self);

// The fonts the field's movie sees.
class FieldFonts {
public:
    FieldFonts(Context& cx, const DisplayObject& object);
    pennon_text::LayoutContext& get() { return fonts_; }

private:
    pennon_library::Library library_;
    std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> movie_;
    pennon_library::LibraryLayoutContext fonts_;
};

// After a change of the field: bounds copied to the display record, the
// drawing's cache marked stale.
void field_changed(Context& cx, const FieldRef& f);

// The device-font ratio of a field: the length of its vertical axis on the
// screen over that of its horizontal axis; 1 for embedded fonts and when the
// ratio is not finite and positive.
double field_device_ratio(Context& cx, const FieldRef& f);

// The text field display object of a new script-made field.
DisplayObject new_script_field(pennon_core::UpdateContext& ctx, Context& cx, double width, double height,
                               pennon_display::Kind kind = pennon_display::Kind::EditText);

}  // namespace pennon_avm2_flash
