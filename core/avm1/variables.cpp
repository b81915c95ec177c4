// Variables by name and by path along the scope chain.
#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "wstr/ops.hpp"
#include "wstr/utils.hpp"

namespace pennon_core::avm1 {

using pennon_wstr::WStr;

pennon_gc::Gc<Scope> Scope::make(pennon_gc::Mutation& mc, pennon_gc::Gc<Scope> parent, ScopeKind kind, Object values) {
    return pennon_gc::Gc<Scope>::make(mc, Scope{values, parent, kind});
}

// The object the lookup found the value on, if any, becomes `this`; default_this serves only when
// nothing is bound. A value that can't be called gives undefined, not an error.
Result<Value> CallableValue::call_with_default_this(Value default_this, Activation& activation,
                                                    std::span<const Value> args) const {
    const Value this_value = bound ? Value::object(*bound) : default_this;
    if (!value.is_object()) return Value();
    const Object f = value.get_object();
    // A super object is taken before the is_function test and calls through its own data, so
    // neither the bound object nor default_this reaches it.
    if (f.native().kind == NativeObject::Kind::Super)
        return SuperObjectOps::call(f.native().super_data(), activation, args);
    if (!f.is_function()) return Value();
    return FunctionObject::exec(f, activation, this_value, 0, args, CallReason::Call);
}

namespace {

bool contains_any(WStr s, std::u16string_view chars) {
    for (uint32_t i = 0; i < s.len(); ++i)
        for (char16_t c : chars)
            if (s.at(i) == c) return true;
    return false;
}

// The last position of one of `chars`, or none.
std::optional<uint32_t> last_of(WStr s, std::u16string_view chars) {
    // The index is tested before it is decremented, so it runs from len - 1 down to 0 and empty
    // text never enters the loop, though the index is unsigned.
    for (uint32_t i = s.len(); i-- > 0;)
        for (char16_t c : chars)
            if (s.at(i) == c) return i;
    return std::nullopt;
}

// "_global" is a name of its own from SWF 6 on; before, it is an ordinary
// variable.
std::optional<Object> global_path(Activation& a, WStr name) {
    if (a.swf_version() >= 6 && pennon_wstr::ops::str_eq(name, WStr::from_latin1("_global")))
        return a.avm1->env_for(a.swf_version()).global;
    return std::nullopt;
}

}  // namespace

// Walks from the innermost scope outwards; the first scope that answers wins and its object is
// returned with the value, so that a later call can use it as `this`. If nothing answers, the
// result is undefined with no object.
Result<CallableValue> scope_resolve(pennon_gc::Gc<Scope> scope, AvmString name, Activation& a) {
    for (auto s = scope; s; s = s->parent) {
        const Object obj = s->values;
        if (auto v = obj.own_plain_value(a, name)) return CallableValue{*v, obj};
        // A clip's own plain variable, as its get would find it first.
        if (auto v = obj.own_clip_variable(a, name)) return CallableValue{*v, obj};
        // A clip answers its children and display properties before its
        // prototypes, as its get does.
        if (obj.native().is_display_object() && !obj.has_own_property(a, name))
            if (auto v = a.host().display_property(a, obj, name)) return CallableValue{*v, obj};
        if (obj.has_property(a, name)) {
            const Value v = PENNON_TRY(obj.get(name, a));
            return CallableValue{v, obj};
        }
        // Asked of each scope before moving to its parent, so an inner object that answers here
        // hides a real variable of the same name further out.
        auto resolved = PENNON_TRY(obj.resolve_missing(name, a));
        if (resolved) return CallableValue{*resolved, obj};
    }
    // Reached only when every scope has missed, so a variable named _global on the chain comes
    // first. No object is bound, and a call falls back to its default `this`.
    if (auto g = global_path(a, name)) return CallableValue{Value::object(*g), std::nullopt};
    return CallableValue{};
}

// With scopes are passed over unless their object already owns the name. Inside with (o), defining
// x writes o.x if o has its own x; otherwise it goes to the nearest scope outside. The scope must
// not be null.
Result<void> scope_define_local(pennon_gc::Gc<Scope> scope, AvmString name, Value value, Activation& a) {
    auto s = scope;
    while (s->kind == ScopeKind::With && s->parent) {
        if (s->values.has_own_property(a, name)) break;
        s = s->parent;
    }
    return s->values.set_internal(name, value, a);
}

bool scope_delete(pennon_gc::Gc<Scope> scope, AvmString name, Activation& a) {
    for (auto s = scope; s; s = s->parent) {
        // The first scope that has the name decides the result: if its delete fails, the walk
        // still ends and an outer variable of that name stays.
        if (s->values.has_property(a, name)) return s->values.delete_property(a, name);
    }
    return false;
}

namespace detail {

// The match depends on version: none before 5, exact in 5 under a Local scope, ignoring case in 5
// elsewhere and in 6, exact from 7. So "THIS" matches in 6 but not in 7.
bool is_this(Activation& a, WStr name) {
    const WStr t = WStr::from_latin1("this");
    if (a.swf_version() < 5) return false;
    if (a.swf_version() >= 7) return pennon_wstr::ops::str_eq(name, t);
    if (a.swf_version() == 5 && a.scope && a.scope->kind == ScopeKind::Local) return pennon_wstr::ops::str_eq(name, t);
    return pennon_wstr::ops::str_eq_ignore_case(name, t);
}

namespace {

// The scope a running bytecode function's chain starts from: with scopes
// from there outwards belong to where it was defined, not to its body.
pennon_gc::Gc<Scope> defined_scope(const Activation& a) {
    if (!a.callee || a.callee.ptr()->native.kind != NativeObject::Kind::Function) return {};
    const auto& bytecode = a.callee.native().function()->bytecode;
    return bytecode ? bytecode->scope : pennon_gc::Gc<Scope>();
}

Result<CallableValue> resolve_this(Activation& a) {
    const AvmString this_name = ascii(a, "this");
    const auto outer = defined_scope(a);
    // Only the with scopes opened inside the running body may supply their own `this`. The walk
    // ends at the first scope of another kind or at the defining scope; without that second stop,
    // a with around the function's definition would replace the call's `this`.
    for (auto s = a.scope; s && s->kind == ScopeKind::With && s != outer; s = s->parent) {
        if (s->values.has_property(a, this_name))
            return CallableValue{PENNON_TRY(s->values.get(this_name, a)), s->values};
    }
    return CallableValue{a.this_value, std::nullopt};
}

}  // namespace

Result<CallableValue> resolve(Activation& a, AvmString name) {
    specials_before_lookup(a, name);
    if (is_this(a, name)) return resolve_this(a);
    return scope_resolve(a.scope, name, a);
}

// Follows the path one element at a time from start. An element that doesn't lead to an object
// gives an empty result, which callers take as a cue to try the next scope; errors come only from
// the property reads. From SWF 5 "a.b:c" has the elements a, b and c; before that the dot is part
// of the name, leaving "a.b" and "c".
Result<std::optional<Object>> resolve_target_path(Activation& a, Object start, WStr path, bool first_element) {
    Object current = start;
    const uint8_t v = a.swf_version();
    uint32_t i = 0;
    if (path.len() == 0) return std::optional<Object>(start);
    while (i < path.len()) {
        if (v >= 5)
            while (i < path.len() && path.at(i) == u':') ++i;
        if (i >= path.len()) break;
        uint32_t j = i;
        while (j < path.len()) {
            const uint16_t c = path.at(j);
            if (c == u'/' || c == u':' || (v >= 5 && c == u'.')) break;
            ++j;
        }
        const WStr element = path.slice(i, j);
        i = j < path.len() ? j + 1 : j;
        if (element.len() == 0) continue;
        if (v >= 5 && pennon_wstr::ops::str_eq(element, WStr::from_latin1("this"))) {
            if (!a.this_value.is_object()) return std::optional<Object>();
            current = a.this_value.get_object();
        } else if (auto g = global_path(a, element); g && first_element) {
            current = *g;
        } else {
            auto value = PENNON_TRY(current.get_opt(AvmString::make(a.gc(), element), a, true));
            // A clip is held as a reference, so it must be resolved to its object before the walk
            // can go on; if it no longer resolves, the path has no target.
            if (value && value->is_movie_clip())
                value = a.host().resolve_clip(a, value->get_movie_clip()).transform([](Object o) {
                    return Value::object(o);
                });
            if (!value || !value->is_object()) return std::optional<Object>();
            current = value->get_object();
        }
        first_element = false;
    }
    return std::optional<Object>(current);
}

Result<CallableValue> get_variable(Activation& a, AvmString name) {
    const WStr text = name;
    if (const auto arguments = waiting_arguments(a, text))
        return CallableValue{Value::object(*arguments), std::nullopt};
    if (const auto super_object = waiting_super(a, text))
        return CallableValue{Value::object(*super_object), std::nullopt};
    specials_before_lookup(a, text);
    if (!contains_any(text, u"./:")) {
        if (is_this(a, text)) return resolve_this(a);
        return scope_resolve(a.scope, name, a);
    }
    // Splits at the last separator: in SWF 5 "a.b:c" becomes path "a.b" and variable "c". In SWF 4
    // "a.b" has no split and is looked up whole at the end.
    const auto at = last_of(text, a.swf_version() >= 5 ? u":." : u":");
    if (at && *at > 0) {
        const WStr path = text.slice(0, *at);
        const AvmString var = AvmString::make(a.gc(), text.slice_from(*at + 1));
        for (auto s = a.scope; s; s = s->parent) {
            auto target = PENNON_TRY(resolve_target_path(a, s->values, path, true));
            // The target must also have the variable; otherwise the next scope out is tried as the
            // start of the path.
            if (target && target->has_property(a, var)) return CallableValue{PENNON_TRY(target->get(var, a)), *target};
        }
        return CallableValue{};
    }
    if (at) return CallableValue{};
    // With slashes alone, as in "a/b", the name stands for the object itself, so the target is
    // returned and no variable is read from it.
    if (a.swf_version() >= 5 && contains_any(text, u"/")) {
        for (auto s = a.scope; s; s = s->parent) {
            auto target = PENNON_TRY(resolve_target_path(a, s->values, text, false));
            if (target) return CallableValue{Value::object(*target), std::nullopt};
        }
    }
    return scope_resolve(a.scope, name, a);
}

Result<void> set_variable(Activation& a, AvmString name, Value value) {
    const WStr text = name;
    specials_before_lookup(a, text);
    if (text.len() == 0) return {};
    if (a.swf_version() >= 5 && pennon_wstr::ops::str_eq(text, WStr::from_latin1("this"))) {
        // Assigning to `this` replaces the activation's own value and creates no variable.
        a.this_value = value;
        return {};
    }
    if (contains_any(text, u"./:")) {
        if (const auto at = last_of(text, u".:")) {
            const WStr path = text.slice(0, *at);
            const AvmString var = AvmString::make(a.gc(), text.slice_from(*at + 1));
            for (auto s = a.scope; s; s = s->parent) {
                auto target = PENNON_TRY(resolve_target_path(a, s->values, path, true));
                // The first scope where the path resolves takes the value, whether or not the
                // variable exists there yet. If none resolves, the value is dropped without an
                // error.
                if (target) return target->set_internal(var, value, a);
            }
            return {};
        }
    }
    // The first scope that takes the name; the outermost otherwise.
    pennon_gc::Gc<Scope> chosen;
    for (auto s = a.scope; s; s = s->parent) {
        chosen = s;
        // A Target scope ends the search even if it lacks the name, so new variables land there
        // and scopes beyond it are not reached.
        if (s->kind == ScopeKind::Target || s->values.has_own_property(a, text)) break;
        bool virtual_on_chain = false;
        Value p = Value::object(s->values);
        // A virtual property on the object or its prototypes also claims the name, so the write
        // goes to that object and not further out. The depth limit of 255 ends the walk when
        // prototypes form a cycle.
        for (int depth = 0; depth < 255 && p.is_object(); ++depth) {
            if (p.get_object().has_own_virtual(a.swf_version(), text)) {
                virtual_on_chain = true;
                break;
            }
            p = p.get_object().proto_value();
        }
        if (virtual_on_chain) break;
    }
    if (!chosen) return {};
    return chosen->values.set_internal(name, value, a);
}

Result<void> define_local(Activation& a, AvmString name, Value value) {
    specials_before_lookup(a, name);
    for (auto s = a.scope; s; s = s->parent) {
        // A Local scope met before any Target means a function body is running, and the name is
        // defined whole, even with a dot in it. The define starts from a.scope, not s, so that
        // inner with scopes owning the name can take it.
        if (s->kind == ScopeKind::Local) return scope_define_local(a.scope, name, value, a);
        if (s->kind == ScopeKind::Target) break;
    }
    // Outside a function body a name with a dot or colon is a path, so "a.b" sets b on a.
    if (contains_any(name, u".:")) return set_variable(a, name, value);
    return scope_define_local(a.scope, name, value, a);
}

}  // namespace detail
}  // namespace pennon_core::avm1
