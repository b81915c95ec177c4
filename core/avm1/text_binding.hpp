#pragma once
// Text fields bound to AVM1 variables: binding a field to the object that
// holds its variable, the list of fields still waiting for that object, the
// field's text written to its variable, and an assigned variable shown in
// its fields.
#include <optional>
#include <utility>
#include <vector>

#include "core/avm1/value.hpp"
#include "core/display/display_object.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

class Activation;
struct ObjectData;

// What the runtime record keeps for the text fields and classes.
struct TextFieldRecords {
    // Fields with a variable and no holder, in the order they failed.
    std::vector<pennon_display::DisplayObject> unbound;
    // (field, the display object holding its variable).
    std::vector<std::pair<pennon_display::DisplayObject, pennon_display::DisplayObject>> holders;
    // (field, the StyleSheet object its styleSheet property names).
    std::vector<std::pair<pennon_display::DisplayObject, Object>> style_sheets;

    void trace(pennon_gc::Tracer& t) const {
        for (const auto& f : unbound) t.visit(f);
        for (const auto& [f, h] : holders) t.visit(f), t.visit(h);
        for (const auto& [f, s] : style_sheets) t.visit(f), s.trace(t);
    }
};

// The object and property a variable path names from `start` ("a.b:c",
// "/a/b:c" or a plain name); none when a step of the path is missing.
Result<std::optional<std::pair<Object, AvmString>>> resolve_variable_path(Activation& a, Object start,
                                                                          pennon_wstr::WStr path);

// Binds a field to its variable; true when bound or when it has none. With
// `set_initial_value` the variable's value shows in the field, or the
// field's text makes the variable.
bool try_bind_text_field_variable(Activation& a, const pennon_display::DisplayObject& field, bool set_initial_value);
// Writes the field's text (its HTML text in an HTML field) to its variable.
void propagate_text_binding(Activation& a, const pennon_display::DisplayObject& field);
// Ends the field's binding: out of its holder's list, or of the unbound list.
void unbind_text_field(Activation& a, const pennon_display::DisplayObject& field);
// An object unloads: a field leaves both lists (and its style sheet); the
// fields bound to a holder lose it and wait in the unbound list.
void text_binding_unloaded(Activation& a, const pennon_display::DisplayObject& object);
// A field of an AVM1 movie placed: bound, or listed as unbound.
void text_field_placed(Activation& a, const pennon_display::DisplayObject& field);
// Every unbound field tried again; those that bind leave the list.
void retry_unbound_text_fields(Activation& a);
// The assignment of `name` on a display object's script object: each field
// bound to it under that name shows the value.
Result<void> update_bound_text_fields(Activation& a, const pennon_display::DisplayObject& holder,
                                      pennon_wstr::WStr name, const Value& value);

}  // namespace pennon_core::avm1
