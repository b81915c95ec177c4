#pragma once
// What the filter classes' tables are made of: a property is a getter and a
// setter on the record of `this` (undefined for other objects), built from
// the record's field and the conversions of its kind; a constructor applies
// its arguments through the setters in its own order.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "base/try.hpp"
#include "core/avm1/globals/binding.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"

namespace pennon_core::avm1::globals::filter_binding {

template <class T>
using Get = Result<Value> (*)(Activation&, const T&);
template <class T>
using Set = Result<void> (*)(Activation&, pennon_gc::Gc<T>, Value);

// The record of `o` when its payload is of one of T's kinds.
template <class T>
std::optional<pennon_gc::Gc<T>> record_of(Object o) {
    for (const NativeObject::Kind k : T::kKinds)
        if (auto r = filter_record<T>(o, k)) return r;
    return std::nullopt;
}

template <class T, Get<T> G>
Result<Value> get(Activation& a, Object this_obj, std::span<const Value>) {
    const auto record = record_of<T>(this_obj);
    return record ? G(a, **record) : Value();
}

template <class T, Set<T> S>
Result<Value> set(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto record = record_of<T>(this_obj);
    if (!record || args.empty()) return Value();
    PENNON_TRY_VOID(S(a, *record, args[0]));
    return Value();
}

// A fresh record of kind K with the arguments applied through `Order`, in
// order, attached to `this` when every one converted.
template <class T, NativeObject::Kind K, const auto& Order>
Result<Value> construct(Activation& a, Object this_obj, std::span<const Value> args) {
    auto record = a.gc().template alloc<T>();
    for (size_t i = 0; i < args.size() && i < std::size(Order); ++i) PENNON_TRY_VOID(Order[i](a, record, args[i]));
    this_obj.set_native(a.gc(), NativeObject::with_handle(K, record.erase()));
    return Value::object(this_obj);
}

// The conversions of the field kinds, in (to the record) and out.
namespace in {
inline Result<double> number(Activation& a, Value v) { return v.coerce_to_f64(a); }
inline Result<float> single(Activation& a, Value v) {
    auto x = PENNON_TRY(v.coerce_to_f64(a));
    return static_cast<float>(x);
}
inline Result<bool> boolean(Activation& a, Value v) { return v.as_bool(a.swf_version()); }
}  // namespace in
namespace out {
inline Value number(Activation&, double v) { return num(v); }
inline Value integer(Activation&, int32_t v) { return Value::number(v); }
inline Value boolean(Activation&, bool v) { return Value::boolean(v); }
inline Value angle(Activation&, double v) { return filter_values::angle_out(v); }
inline Value strength(Activation&, uint16_t v) { return filter_values::strength_out(v); }
}  // namespace out

// A field read and written through a conversion each.
template <class T, auto Field, auto In, auto Out>
Result<Value> get_field(Activation& a, const T& d) {
    return Out(a, d.*Field);
}
template <class T, auto Field, auto In, auto Out>
Result<void> set_field(Activation& a, pennon_gc::Gc<T> record, Value v) {
    auto x = PENNON_TRY(In(a, v));
    record.write(a.gc()).*Field = x;
    return {};
}

// A colour field: its red, green and blue, and apart from them its alpha.
template <class T, swf::Color T::*Field>
Result<Value> get_color(Activation&, const T& d) {
    return filter_values::color_out(d.*Field);
}
template <class T, swf::Color T::*Field>
Result<void> set_color(Activation& a, pennon_gc::Gc<T> record, Value v) {
    swf::Color c = (*record).*Field;
    if (auto r = filter_values::color(a, v, c); !r) return r;
    record.write(a.gc()).*Field = c;
    return {};
}
template <class T, swf::Color T::*Field>
Result<Value> get_alpha(Activation&, const T& d) {
    return filter_values::alpha_out((d.*Field).a);
}
template <class T, swf::Color T::*Field>
Result<void> set_alpha(Activation& a, pennon_gc::Gc<T> record, Value v) {
    auto x = PENNON_TRY(filter_values::alpha(a, v));
    (record.write(a.gc()).*Field).a = x;
    return {};
}

// One property of a class's table: its natives, and its setter on a record
// for the constructor.
template <class T>
struct Property {
    std::string_view name;
    NativeFunction get, set;
    Set<T> apply;
};

template <class T, Get<T> G, Set<T> S>
constexpr Property<T> property(std::string_view name) {
    return Property<T>{name, &filter_binding::get<T, G>, &filter_binding::set<T, S>, S};
}

// The common kinds of field as properties.
template <class T, auto Field, auto In, auto Out>
constexpr Property<T> field(std::string_view name) {
    return property<T, get_field<T, Field, In, Out>, set_field<T, Field, In, Out>>(name);
}
template <class T, double T::*Field>
constexpr Property<T> number_field(std::string_view name) {
    return field<T, Field, in::number, out::number>(name);
}
template <class T, double T::*Field>
constexpr Property<T> blur_field(std::string_view name) {
    return field<T, Field, filter_values::blur, out::number>(name);
}
template <class T, double T::*Field>
constexpr Property<T> angle_field(std::string_view name) {
    return field<T, Field, filter_values::angle, out::angle>(name);
}
template <class T, bool T::*Field>
constexpr Property<T> boolean_field(std::string_view name) {
    return field<T, Field, in::boolean, out::boolean>(name);
}
template <class T>
constexpr Property<T> quality_field(std::string_view name) {
    return field<T, &T::quality, filter_values::quality, out::integer>(name);
}
template <class T>
constexpr Property<T> strength_field(std::string_view name) {
    return field<T, &T::strength, filter_values::strength, out::strength>(name);
}
template <class T>
constexpr Property<T> type_field(std::string_view name) {
    return field<T, &T::type, filter_values::type, filter_values::type_out>(name);
}
template <class T, swf::Color T::*Field>
constexpr Property<T> color_field(std::string_view name) {
    return property<T, get_color<T, Field>, set_color<T, Field>>(name);
}
template <class T, swf::Color T::*Field>
constexpr Property<T> alpha_field(std::string_view name) {
    return property<T, get_alpha<T, Field>, set_alpha<T, Field>>(name);
}

// A filter class's prototype table: property i has the getter at ASnative
// index 2i + 1 and the setter at 2i + 2 (from SWF 8); the constructor is
// index `construct_index`.
template <class T, size_t N>
constexpr std::array<Member, 2 * N + 1> prototype(NativeFunction construct, const Property<T> (&properties)[N],
                                                  int32_t construct_index = 0) {
    std::array<Member, 2 * N + 1> m{};
    for (size_t i = 0; i < N; ++i) {
        const auto at = static_cast<int32_t>(2 * i);
        m[2 * i] = getter(properties[i].name, properties[i].get, attr::VERSION_8, at + 1);
        m[2 * i + 1] = setter(properties[i].name, properties[i].set, at + 2);
    }
    m[2 * N] = native_only("constructor", construct, construct_index);
    return m;
}

// The same properties without ASnative indexes, for a class that shares
// another's natives (the gradient bevel those of the gradient glow).
template <class T, size_t N>
constexpr std::array<Member, 2 * N> unindexed(const Property<T> (&properties)[N]) {
    std::array<Member, 2 * N> m{};
    for (size_t i = 0; i < N; ++i) {
        m[2 * i] = getter(properties[i].name, properties[i].get, attr::VERSION_8);
        m[2 * i + 1] = setter(properties[i].name, properties[i].set);
    }
    return m;
}

}  // namespace pennon_core::avm1::globals::filter_binding
