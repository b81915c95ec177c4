/*
 * Two halves meet in the activation's bound_text_reads: a variable read pushes the string with its
 * text field, and a later member read on that string finds the field and gives its script object.
 * The push must come first, or the lookup gives none. Neither half changes the value read, and a
 * failed test simply ends it.
 */
#include "core/avm1/bound_text.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/ops.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

namespace {

// The names asked for here are lower-case ASCII, which Flash case folding
// leaves as ASCII folding does.
bool bound_name_is(WStr name, std::string_view text, bool case_sensitive) {
    const WStr t = WStr::from_latin1(text);
    return case_sensitive ? pennon_wstr::ops::str_eq(name, t) : pennon_wstr::ops::str_eq_ignore_case(name, t);
}

}  // namespace

void note_bound_text_read(Activation& a, const std::optional<Object>& from, WStr name, const Value& value) {
    if (!value.is_string() || !from || !from->native().is_display_object()) return;
    const auto d = display_of(*from);
    if (!d) return;
    const auto* bindings = pennon_display::avm1_text_field_bindings(*d);
    if (!bindings) return;
    const bool exact = a.is_case_sensitive();
    // The first binding that matches decides: of two fields bound to one variable, only the
    // earlier in the list is recorded. Without case sensitivity, a read of "score" matches a
    // binding to "Score".
    for (const auto& b : *bindings) {
        const WStr v = b.variable_name.as_wstr();
        if (exact ? pennon_wstr::ops::str_eq(v, name) : pennon_wstr::ops::str_eq_ignore_case(v, name)) {
            a.bound_text_reads.push(value.get_string(), b.text_field.erase());
            return;
        }
    }
}

std::optional<Object> bound_text_field_object(Activation& a, const Value& receiver, WStr name) {
    // While nothing is recorded, a member read ends here before any name is compared.
    if (a.bound_text_reads.empty() || !receiver.is_string()) return std::nullopt;
    const bool exact = a.is_case_sensitive();
    if (!bound_name_is(name, "scroll", exact) && !bound_name_is(name, "maxscroll", exact)) return std::nullopt;
    const auto field = a.bound_text_reads.find(receiver.get_string());
    if (!field) return std::nullopt;
    const auto object = pennon_display::avm1_object(pennon_display::DisplayObject::from_erased(*field));
    // A recorded field that has no script object gives none, just as an unrecorded string does.
    if (!object) return std::nullopt;
    return Object(object.downcast_unchecked<ObjectData>());
}

}  // namespace pennon_core::avm1
