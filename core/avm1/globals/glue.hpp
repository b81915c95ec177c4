#pragma once
// Typed natives: `bound<f>` is the native of a function that takes its
// arguments as C++ values (after the activation and this). The arguments are
// converted left to right, a missing one as undefined; the first conversion
// that fails returns its error and the function is not called.
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals {

namespace glue {

template <class T>
struct Arg;
template <>
struct Arg<double> {
    static Result<double> read(Activation& a, const Value& v) { return v.coerce_to_f64(a); }
};
template <>
struct Arg<int32_t> {
    static Result<int32_t> read(Activation& a, const Value& v) { return v.coerce_to_i32(a); }
};
template <>
struct Arg<uint32_t> {
    static Result<uint32_t> read(Activation& a, const Value& v) { return v.coerce_to_u32(a); }
};
template <>
struct Arg<AvmString> {
    static Result<AvmString> read(Activation& a, const Value& v) { return v.coerce_to_string(a); }
};
template <>
struct Arg<bool> {
    static Result<bool> read(Activation& a, const Value& v) { return v.as_bool(a.swf_version()); }
};
template <>
struct Arg<Value> {
    static Result<Value> read(Activation&, const Value& v) { return v; }
};

template <class R>
Result<Value> to_result(R&& r) {
    if constexpr (std::is_same_v<std::decay_t<R>, Value>) return std::forward<R>(r);
    else return std::forward<R>(r);  // already a Result<Value>
}

template <auto F, class R, class... Ts>
struct Typed {
    static Result<Value> call(Activation& a, Object this_obj, std::span<const Value> args) {
        std::tuple<std::optional<Ts>...> read;
        std::optional<Error> failed;
        const Value undefined;
        [&]<size_t... I>(std::index_sequence<I...>) {
            // Stops at the first failure: later arguments are not converted.
            ((failed ? void() : [&] {
                 auto r = Arg<Ts>::read(a, I < args.size() ? args[I] : undefined);
                 if (r) std::get<I>(read).emplace(std::move(*r));
                 else failed.emplace(std::move(r).error());
             }()),
             ...);
        }
        (std::index_sequence_for<Ts...>{});
        if (failed) return std::unexpected(std::move(*failed));
        return std::apply([&](auto&... v) { return to_result(F(a, this_obj, std::move(*v)...)); }, read);
    }
};

template <auto F, class R, class... Ts>
constexpr NativeFunction typed(R (*)(Activation&, Object, Ts...)) {
    return &Typed<F, R, Ts...>::call;
}

}  // namespace glue

template <auto F>
constexpr NativeFunction bind_native() {
    if constexpr (std::is_same_v<decltype(F), NativeFunction>) return F;
    else return glue::typed<F>(F);
}

template <auto F>
inline constexpr NativeFunction bound = bind_native<F>();

}  // namespace pennon_core::avm1::globals
