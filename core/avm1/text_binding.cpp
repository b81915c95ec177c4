/*
 * Keeps an AVM1 text field and the script variable its path names in step, in both directions.
 * Placing a field resolves the path from its nearest ancestor that isn't a button and adds the
 * field to the binding list of the display object owning the variable. A field that can't bind yet
 * waits in the runtime's unbound list and is tried again at later placements. Once bound, an
 * assignment on the owner is shown in the field, and propagation writes the field's text back. The
 * owner's list and the runtime's holders record describe one link from both ends, so binding,
 * unbinding and unloading must change both.
 */
#include "core/avm1/text_binding.hpp"

#include <algorithm>

#include "core/avm1/actions.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/scope.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

namespace {

using pennon_display::DisplayObject;
using pennon_display::Kind;
using pennon_text::EditTextFlag;

bool binding_holder_kind(Kind k) {
    return k == Kind::MovieClip || k == Kind::Avm1Button || k == Kind::EditText || k == Kind::Video;
}

bool same_object(const DisplayObject& x, const DisplayObject& y) { return x.erase() == y.erase(); }

// An activation whose base clip and target are `clip`, on its version's
// global scope.
Activation binding_activation(Activation& a, Object clip, const char* name) {
    // A fresh activation, not a child of the caller's: the path resolves as if code ran on the
    // clip itself, so the caller's locals can't capture the name.
    Activation act(a.context(), a.swf_version());
    act.avm1 = a.avm1;
    act.id.name = name;
    act.scope = Scope::make(a.gc(), a.avm1->env_for(a.swf_version()).global_scope, ScopeKind::Target, clip);
    act.constant_pool = a.avm1->constant_pool;
    act.this_value = Value::object(clip);
    act.base_object = clip;
    return act;
}

// The candidate holder: the field's parent, past AVM1 buttons; none at the
// stage or in an AS3 movie.
std::optional<DisplayObject> holder_candidate(const DisplayObject& field) {
    // For a field inside a button inside a clip this returns the clip. The stage and AS3 tests
    // apply to each ancestor passed on the way, and a field with no parent gives none, which
    // leaves it waiting.
    auto c = field.base().parent;
    while (c) {
        if (c->kind() == Kind::Stage || c->base().is_action_script_3()) return std::nullopt;
        if (c->kind() != Kind::Avm1Button) return c;
        c = c->base().parent;
    }
    return std::nullopt;
}

TextFieldRecords& records(Activation& a) { return a.avm1->text_fields; }

}  // namespace

Result<std::optional<std::pair<Object, AvmString>>> resolve_variable_path(Activation& a, Object start, WStr path) {
    using Found = std::optional<std::pair<Object, AvmString>>;
    std::optional<uint32_t> at;
    // The last separator splits the path: "a.b:c" gives the target "a.b" and the name "c". Before
    // version 5 a dot is part of the name, so "a.b" is then one variable on the start object.
    for (uint32_t i = path.len(); i-- > 0;) {
        const uint16_t c = path.at(i);
        if (c == u':' || (a.swf_version() >= 5 && c == u'.')) {
            at = i;
            break;
        }
    }
    if (!at) return Found(std::pair{start, AvmString::make(a.gc(), path)});
    const auto target = PENNON_TRY(detail::resolve_target_path(a, start, path.slice(0, *at), true));
    // A missing target is an empty result, not an error; errors leave through the Result.
    if (!target) return Found();
    return Found(std::pair{*target, AvmString::make(a.gc(), path.slice_from(*at + 1))});
}

bool try_bind_text_field_variable(Activation& a, const DisplayObject& field, bool set_initial_value) {
    auto* data = globals::text_field_data(field);
    // Success for a field without a variable keeps callers from putting it in the unbound list.
    if (!data || data->variable().len() == 0) return true;
    const auto candidate = holder_candidate(field);
    if (!candidate) return false;
    const auto scope_object = script_object_of(*candidate);
    if (!scope_object) return false;
    Activation act = binding_activation(a, *scope_object, "[Text Field Binding]");
    // The local string keeps the viewed units alive while the path resolves.
    const pennon_wstr::WString variable = data->variable();
    auto resolved = resolve_variable_path(act, *scope_object, variable.as_wstr());
    // An error while resolving counts as not found, so it never reaches the script that placed the
    // field.
    if (!resolved || !*resolved) return false;
    const auto [object, name] = **resolved;
    auto* ctx = update_of(act);
    if (set_initial_value && ctx) {
        // An existing variable wins over the field's own text. The starting text stays if the read
        // or the conversion fails.
        if (object.has_property(act, name)) {
            AvmString text = AvmString::new_ascii_static(act.gc(), "");
            if (auto v = object.get_opt(name, act, false); v && *v) {
                if (auto s = (*v)->coerce_to_string(act)) text = *s;
            }
            globals::TextFieldFonts fonts(*ctx, field);
            data->set_html_text(fonts.get(), text);
            // With no variable yet, only a field that has text creates one; an empty field leaves
            // the variable undefined.
            globals::text_field_changed(*ctx, field);
        } else if (data->text().len() > 0) {
            (void)object.set_internal(name, Value::string(AvmString::make(act.gc(), data->text().as_wstr())), act);
        }
    }
    // Reached after the initial exchange, so a variable on a plain script object can still fill
    // the field although the field doesn't count as bound. Retries pass false for the initial
    // value and don't repeat the exchange.
    if (!object.native().is_display_object()) return false;
    const auto holder = display_of(object);
    if (!holder || !binding_holder_kind(holder->kind()) || !ctx) return false;
    auto* list = pennon_display::avm1_text_field_bindings_mut(ctx->mc, *holder);
    if (!list) return false;
    // The stored name is the last part of the path, "c" for "a.b:c", since assignments on the
    // holder are matched by that name alone.
    list->push_back({field, pennon_wstr::WString::from_wstr(name)});
    // Cached stores of the holder's variables skip the bound fields.
    bump_lookup_epoch();
    // The way back from field to holder: unbinding finds the list through it without resolving the
    // path again.
    records(a).holders.emplace_back(field, *holder);
    return true;
}

void propagate_text_binding(Activation& a, const DisplayObject& field) {
    auto* data = globals::text_field_data(field);
    // While the flag is set, a nested call for the same field returns here, so the update that the
    // assignment triggers can't start another write.
    if (!data || data->has_flag(EditTextFlag::FIRING_VARIABLE_BINDING) || data->variable().len() == 0) return;
    const auto parent = field.base().parent;
    if (!parent || parent->base().is_action_script_3()) return;
    const auto parent_object = script_object_of(*parent);
    if (!parent_object) return;
    // Set after the early returns, and errors below are dropped, so control from here on reaches
    // the clearing at the end. A return added in between would leave the field unable to write its
    // variable.
    data->set_flags(data->flags() | EditTextFlag::FIRING_VARIABLE_BINDING);
    Activation act = binding_activation(a, *parent_object, "[Propagate Text Binding]");
    const pennon_wstr::WString variable = data->variable();
    if (auto resolved = resolve_variable_path(act, *parent_object, variable.as_wstr()); resolved && *resolved) {
        const auto [object, name] = **resolved;
        const pennon_wstr::WString text = data->has_flag(EditTextFlag::HTML) ? data->html_text() : data->text();
        (void)object.set_internal(name, Value::string(AvmString::make(act.gc(), text.as_wstr())), act);
    }
    // The field may have been rebuilt by what the assignment ran.
    if (auto* now = globals::text_field_data(field))
        now->set_flags(now->flags() & ~EditTextFlag::FIRING_VARIABLE_BINDING);
}

void unbind_text_field(Activation& a, const DisplayObject& field) {
    auto& r = records(a);
    const auto held =
        std::find_if(r.holders.begin(), r.holders.end(), [&](const auto& e) { return same_object(e.first, field); });
    if (held != r.holders.end()) {
        if (auto* ctx = update_of(a)) {
            if (auto* list = pennon_display::avm1_text_field_bindings_mut(ctx->mc, held->second))
                std::erase_if(*list, [&](const auto& b) { return same_object(b.text_field, field); });
        }
        r.holders.erase(held);
        // A field is either bound or waiting, so a bound one needs no search of the unbound list.
        return;
    }
    std::erase_if(r.unbound, [&](const DisplayObject& f) { return same_object(f, field); });
}

void text_binding_unloaded(Activation& a, const DisplayObject& object) {
    auto& r = records(a);
    if (object.kind() == Kind::EditText) {
        unbind_text_field(a, object);
        std::erase_if(r.style_sheets, [&](const auto& e) { return same_object(e.first, object); });
        return;
    }
    if (!pennon_display::avm1_text_field_bindings(object)) return;
    auto* ctx = update_of(a);
    if (!ctx) return;
    auto* list = pennon_display::avm1_text_field_bindings_mut(ctx->mc, object);
    for (const auto& b : *list) {
        std::erase_if(r.holders, [&](const auto& e) { return same_object(e.first, b.text_field); });
        // The fields of an unloading holder go back to waiting, so they can bind to another object
        // that later answers to the same path.
        r.unbound.push_back(b.text_field);
    }
    list->clear();
}

void text_field_placed(Activation& a, const DisplayObject& field) {
    // The child's lookups would make the call's waiting variables in its
    // own scope only.
    if (a.deferred_locals) detail::make_deferred_locals(a);
    Activation act = a.with_new_scope("[Display Object]", a.scope);
    if (!try_bind_text_field_variable(act, field, true)) records(a).unbound.push_back(field);
    retry_unbound_text_fields(act);
}

void retry_unbound_text_fields(Activation& a) {
    auto& list = records(a).unbound;
    // The index moves only when a field stays. Removal puts the last field in the freed slot: with
    // f1, f2, f3 and f1 bound, f3 is tried next at index 0.
    for (size_t i = 0; i < list.size();) {
        // A copy, because the removal below overwrites this slot and the list can change while the
        // field binds.
        const DisplayObject field = list[i];
        const bool gone = field.base().has(pennon_display::flag::AVM1_REMOVED) && !field.base().parent;
        if (gone || try_bind_text_field_variable(a, field, false)) {
            auto& now = records(a).unbound;
            // The slot is checked again after binding, so a list changed meanwhile doesn't lose
            // some other field.
            if (i < now.size() && same_object(now[i], field)) {
                now[i] = now.back();
                now.pop_back();
            }
            continue;
        }
        ++i;
    }
}

Result<void> update_bound_text_fields(Activation& a, const DisplayObject& holder, WStr name, const Value& value) {
    const auto* bindings = pennon_display::avm1_text_field_bindings(holder);
    if (!bindings) return {};
    auto* ctx = update_of(a);
    if (!ctx) return {};
    // Conversions may run scripts that change the list.
    const std::vector<pennon_display::TextFieldBinding> copy = *bindings;
    const bool exact = a.is_case_sensitive();
    for (const auto& b : copy) {
        const WStr v = b.variable_name.as_wstr();
        if (!(exact ? pennon_wstr::ops::str_eq(v, name) : pennon_wstr::ops::str_eq_ignore_case(v, name))) continue;
        // Converted only for a matching field, and anew for each one. A failure goes to the
        // caller, with the fields already handled keeping their new text.
        const AvmString text = PENNON_TRY(value.coerce_to_string(a));
        auto* data = globals::text_field_data(b.text_field);
        // Looked up after the conversion, which may have run a script that took the field's data
        // away.
        if (!data) continue;
        globals::TextFieldFonts fonts(*ctx, b.text_field);
        data->set_html_text(fonts.get(), text);
        globals::text_field_changed(*ctx, b.text_field);
    }
    return {};
}

}  // namespace pennon_core::avm1
