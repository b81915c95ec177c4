// Assignment of a named property: watcher, setter on the chain, the array
// length, the display side, then the store. The order is visible to scripts.
#include <cmath>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "wstr/ops.hpp"
#include "wstr/parse.hpp"

namespace pennon_core::avm1 {

namespace {

// The setter's outcome: the property recursion error is dropped.
Result<void> call_setter(Object setter, Activation& activation, Object this_obj, Value value, uint32_t id) {
    auto r = FunctionObject::exec(setter, activation, Value::object(this_obj), 1, std::span<const Value>(&value, 1),
                                  CallReason::Accessor, id);
    if (!r && !r.error().is(Error::Kind::PropertyRecursionLimit)) return std::unexpected(r.error());
    return {};
}

// Tab, line feed, form feed, carriage return and space. Vertical tab (11) is not in the set, so
// skipping stops there.
bool is_index_space(uint16_t u) noexcept { return u == 9 || u == 10 || u == 12 || u == 13 || u == 32; }

// Object::has_own_virtual with the name's hash made once for the whole walk.
bool own_virtual(Object o, WStr name, uint64_t hash, bool cs, uint8_t version) {
    // storage() makes a super object answer with the properties of its this object.
    const auto& props = o.storage().ptr()->properties;
    const uint32_t pos = props.find_hashed(name, hash, cs);
    if (pos == PropertyMap<Property>::NONE) return false;
    const Property& p = props.value(pos);
    // Only a getter makes a property virtual here: one that holds just a setter does not stop the
    // walk along the chain.
    return p.getter && !is_hidden(p.attributes, version);
}

}  // namespace

Result<void> Object::set(AvmString name, Value value, Activation& activation) const {
    return set_internal(name, value, activation);
}

// Script can run in the watcher, in setters and in number coercion, and may add or delete
// properties. So each later stage looks the name up again, and no position or reference found
// earlier is used after such a call.
Result<void> Object::set_internal(AvmString name, Value value, Activation& activation) const {
    // An assignment to the empty name succeeds without running a watcher or storing anything.
    if (name.is_empty()) return {};
    const bool cs = activation.is_case_sensitive();
    const uint8_t version = activation.swf_version();
    // One hash serves the object, its watchers and every prototype; case sensitivity is passed
    // separately to each lookup.
    const uint64_t hash = name_hash(name);

    Object this_obj = *this;
    Value search_start = Value::object(*this);
    const bool is_super = ptr_->native.kind == NativeObject::Kind::Super;
    // Through a super object, script code sees the method's own this, while the search for a
    // setter starts at the super prototype. If that prototype cannot be had, the assignment fails
    // before anything has run.
    if (is_super) {
        const SuperObject s = ptr_->native.super_data();
        this_obj = s.this_obj;
        auto p = PENNON_TRY(SuperObjectOps::proto(s, activation));
        search_start = p;
    }
    const Object store = storage();
    // Stays 0 when there is no own property; the watcher call below takes it as its id.
    uint32_t own_id = 0;
    {
        const auto& props = store.ptr()->properties;
        const uint32_t pos = props.find_hashed(name, hash, cs);
        if (pos != PropertyMap<Property>::NONE) own_id = props.value(pos).id;
        // A plain object's own plain value, unwatched: the steps below would
        // only store it (a loop's variable, a for-in key defined again).
        const NativeObject::Kind kind = ptr_->native.kind;
        // Kind None rules out arrays, whose length may have to change, and display objects, which
        // the host sees first. One watcher on any name sends the whole object down the long path.
        if (pos != PropertyMap<Property>::NONE && kind == NativeObject::Kind::None && store == *this &&
            !store.ptr()->has_watchers() && !props.value(pos).setter) {
            auto& mut = store.ptr().write(activation.gc()).properties;
            Property& p = mut.value_mut_quiet(pos);
            if ((p.attributes & attr::READ_ONLY) == 0) store_value(mut, pos, p, value);
            return {};
        }
    }

    std::optional<Error> watcher_error;
    {
        const auto* watchers = store.ptr()->watchers.get();
        const uint32_t pos = watchers ? watchers->find_hashed(name, hash, cs) : PropertyMap<Watcher>::NONE;
        if (pos != PropertyMap<Watcher>::NONE) {
            // A copy, because the callback can change or remove watchers while it runs.
            const Watcher w = watchers->value(pos);
            auto old = store.get_stored(name, activation);
            if (!old) {
                // Without an old value the callback is skipped. The new value still goes on to the
                // store, and the error is reported at the end.
                watcher_error = old.error();
            } else {
                const Value args[4] = {Value::string(name), *old, value, w.user_data};
                auto r = FunctionObject::exec(w.callback, activation, Value::object(this_obj), 0, args,
                                              CallReason::Accessor, own_id);
                if (r) {
                    // The callback's result replaces the assigned value: if it returns 5 for an
                    // assignment of 3, the steps below work with 5.
                    value = *r;
                } else if (r.error().is(Error::Kind::ThrownValue)) {
                    watcher_error = r.error();
                    // A throwing watcher does not cancel the assignment: undefined is carried on
                    // in place of the value. After other errors the assigned value is kept, and
                    // the recursion limit is not reported at all.
                    value = Value();
                } else if (!r.error().is(Error::Kind::PropertyRecursionLimit)) {
                    watcher_error = r.error();
                }
            }
        }
    }

    // A setter along the chain serves the name when there is no own property.
    if (store.ptr()->properties.find_hashed(name, hash, cs) == PropertyMap<Property>::NONE) {
        Value cur = search_start;
        for (uint32_t depth = 0; cur.is_object() && depth < kMaxProtoDepth; ++depth) {
            const Object o = cur.get_object();
            if (own_virtual(o, name, hash, cs, version)) {
                const Object holder = o.storage();
                const auto& props = holder.ptr()->properties;
                const uint32_t pos = props.find_hashed(name, hash, cs);
                if (pos == PropertyMap<Property>::NONE) return {};
                const Property& p = props.value(pos);
                // A virtual property without a callable setter swallows the assignment: with a
                // getter-only x on the prototype, obj.x = 3 succeeds and obj gets no x of its own.
                if (is_hidden(p.attributes, version) || !p.setter || !p.setter.is_function()) return {};
                return call_setter(p.setter, activation, this_obj, value, p.id);
            }
            if (o.ptr()->native.kind == NativeObject::Kind::Super) {
                auto next = SuperObjectOps::proto(o.ptr()->native.super_data(), activation);
                // A failure here only ends the search; the assignment goes on as if no setter had
                // been found.
                if (!next) break;
                cur = *next;
            } else {
                cur = o.proto_value();
            }
        }
    }

    std::optional<Error> error;
    auto finish = [&]() -> Result<void> {
        // The watcher's error came first, so it wins over one from a later step.
        if (watcher_error) return std::unexpected(*watcher_error);
        if (error) return std::unexpected(*error);
        return {};
    };

    const NativeObject::Kind kind = ptr_->native.kind;
    // Assigning through super can reach a watcher or an inherited setter, but never stores a
    // property.
    if (kind == NativeObject::Kind::Super) return finish();
    if (kind == NativeObject::Kind::Array) {
        if (pennon_wstr::ops::str_eq(name, activation.common().str_length)) {
            // The number only decides which elements go; the store below keeps the value as it was
            // given. A failed coercion leaves both elements and length alone.
            auto n = value.coerce_to_f64(activation);
            if (!n) {
                error = n.error();
                return finish();
            }
            const int32_t new_len = pennon_core::ecma_conversions::f64_to_wrapping_i32(*n);
            auto cur = get_data(activation.common().str_length, version);
            if (cur && cur->is_number()) {
                const int32_t old_len = pennon_core::ecma_conversions::f64_to_wrapping_i32(cur->get_number());
                // Must come before the store, which overwrites the old length. Going from 5 to 2
                // deletes from 2 up to 5; a new length of -1 is raised to 0, so deletion starts at
                // the first element.
                delete_array_elements_in_range(activation, std::max(new_len, 0), old_len);
            }
        } else {
            WStr text = name;
            uint32_t i = 0;
            while (i < text.len() && is_index_space(text.at(i))) ++i;
            auto index =
                pennon_wstr::int_parse::from_wstr_radix<pennon_wstr::Wrapping<int32_t>>(text.slice_from(i), 10);
            if (index) {
                auto len = length(activation);
                if (!len) {
                    error = len.error();
                    return finish();
                }
                // With length 3, assigning to "7" makes the length 8 before the element itself is
                // stored; assigning to "1" leaves it at 3.
                if (index->value >= *len) set_length(activation.gc(), version, index->value + 1);
            }
        }
    } else if (kind == NativeObject::Kind::Stage || ptr_->native.is_display_object()) {
        const bool has_own = store.ptr()->properties.find_hashed(name, hash, cs) != PropertyMap<Property>::NONE;
        // An empty result means the host did not take the name, and it is stored like any other. A
        // handled name is not stored here, even when the host reports an error.
        if (auto handled = activation.host().set_display_property(activation, *this, name, value, has_own)) {
            if (!*handled) error = handled->error();
            return finish();
        }
    }

    // The store, after an own setter.
    {
        const auto& props = store.ptr()->properties;
        const uint32_t pos = props.find_hashed(name, hash, cs);
        if (pos != PropertyMap<Property>::NONE) {
            const Property& p = props.value(pos);
            if (p.setter && p.setter.is_function()) {
                auto r = FunctionObject::exec(p.setter, activation, Value::object(this_obj), 1,
                                              std::span<const Value>(&value, 1), CallReason::Accessor, p.id);
                // Only a thrown value stops the assignment. After any other outcome the value is
                // also stored in the property, beside its setter.
                if (!r && r.error().is(Error::Kind::ThrownValue)) {
                    error = r.error();
                    return finish();
                }
            }
        }
    }
    auto& props = store.ptr().write(activation.gc()).properties;
    const uint32_t pos = props.find_hashed(name, hash, cs);
    if (pos == PropertyMap<Property>::NONE) {
        // A new property gets a fresh id and no attribute bits, so it is enumerable, deletable and
        // writable.
        const Property p{value, {}, {}, next_property_id(), 0};
        if (store.ptr()->native.kind == NativeObject::Kind::Array) props.append_or_extend(name, hash, p);
        else props.append(name, hash, p);
    } else {
        Property& p = props.value_mut_quiet(pos);
        // Writing to a read-only property is ignored without an error.
        if ((p.attributes & attr::READ_ONLY) == 0) store_value(props, pos, p, value);
    }
    return finish();
}

}  // namespace pennon_core::avm1
