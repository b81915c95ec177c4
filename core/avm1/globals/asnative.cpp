// Natives by (class, index) and attribute changes from scripts.
#include "core/avm1/globals/asnative.hpp"

#include <cmath>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/binding.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1::globals {

namespace {

// Calls `f` with each comma-separated piece, empty ones included.
template <class F>
Result<void> for_each_piece(WStr text, F&& f) {
    uint32_t start = 0;
    // The loop runs one step past the last unit so that the final piece is delivered too. "a,,b"
    // gives "a", "" and "b", and an empty text gives one empty piece. The first error from f ends
    // the walk.
    for (uint32_t i = 0; i <= text.len(); ++i) {
        if (i == text.len() || text.at(i) == ',') {
            if (auto r = f(text.slice(start, i)); !r) return r;
            start = i + 1;
        }
    }
    return {};
}

uint16_t clamp_bits(double n) {
    // NaN must be caught first: clamp would pass it through, and converting it to an integer is
    // undefined.
    if (std::isnan(n)) return 0;
    // The range is cut off, not wrapped: -1 gives 0, 70000 gives 65535, and 3.9 gives 3.
    return static_cast<uint16_t>(std::clamp(n, 0.0, 65535.0));
}

}  // namespace

namespace asnative {

// Builds a new function object for a native, or returns nothing if no function data was found for
// the pair. The callers decide what an absent native means.
std::optional<Object> make_native(Activation& activation, int32_t class_number, uint16_t index) {
    std::optional<FunctionData> data;
    if (const ClassBinding* b = binding_of_native_class(class_number))
        data = FunctionData::of_native(native_at(*b, index));
    if (!data) return std::nullopt;
    std::optional<Value> fn_proto;
    // The prototype comes from the global "Function" as it stands at the time of the call. If the
    // global, the function or its prototype is missing, the object is built with no prototype
    // value.
    if (auto global = activation.host().global_object(activation.swf_version())) {
        const auto& c = activation.common();
        auto function =
            global->get_data(AvmString::new_ascii_static(activation.gc(), "Function"), activation.swf_version());
        if (function && function->is_object())
            fn_proto = function->get_object().get_data(c.str_prototype, activation.swf_version());
    }
    return FunctionObject::build(activation.gc(), *data, fn_proto, std::nullopt);
}

Result<Value> asnative(Activation& activation, Object, std::span<const Value> args) {
    // Exactly two arguments are accepted; with any other count nothing is converted.
    if (args.size() != 2) return Value();
    auto class_number = PENNON_TRY(args[0].coerce_to_i32(activation));
    auto index = PENNON_TRY(args[1].coerce_to_i32(activation));
    const uint32_t u = static_cast<uint32_t>(index);
    // Indexes that do not fit in 16 bits are held at 65535 and do not wrap onto a low one: 65536
    // gives 65535, and -1, as a large unsigned number, does too.
    auto f = make_native(activation, class_number, static_cast<uint16_t>(std::min<uint32_t>(u, 65535)));
    return f ? Value::object(*f) : Value();
}

Result<Value> is_constructing(Activation& activation, Object, std::span<const Value>) {
    return Value::boolean(activation.host().is_constructing(activation));
}

namespace {

// ASSetNative (methods) and ASSetNativeAccessor (getter/setter pairs).
Result<Value> set_natives(Activation& activation, std::span<const Value> args, bool accessors) {
    // Target, class number and name list are required. The fourth argument is the first native
    // index and defaults to 0.
    if (args.size() < 3) return Value();
    auto target = PENNON_TRY(args[0].coerce_to_object_or_bare(activation));
    auto class_number = PENNON_TRY(args[1].coerce_to_i32(activation));
    auto names = PENNON_TRY(args[2].coerce_to_string(activation));
    int32_t n = 0;
    if (args.size() > 3) {
        auto first = PENNON_TRY(args[3].coerce_to_i32(activation));
        n = first;
    }
    // Each piece is an optional attribute prefix followed by a property name. The lambda captures
    // n by reference, so the index runs on from one piece to the next.
    auto r = for_each_piece(names, [&](WStr piece) -> Result<void> {
        uint16_t bits = 0;
        WStr name = piece;
        // An empty piece has no first unit to look at, and a unit of 256 or more cannot be one of
        // the prefix digits.
        if (piece.len() > 0 && piece.at(0) < 256) {
            switch (piece.at(0)) {
                case '6':
                    bits = 0x80;
                    name = piece.slice_from(1);
                    break;
                case '7':
                    bits = 0x500;
                    name = piece.slice_from(1);
                    break;
                case '8':
                    bits = 0x1000;
                    name = piece.slice_from(1);
                    break;
                case '9':
                    bits = 0x2000;
                    name = piece.slice_from(1);
                    break;
                case '1':
                    // "10" is the one prefix of two digits: "10foo" names "foo" with bits 0x4000.
                    // A 1 without the 0 is still removed but sets no bits, so "1foo" names "foo"
                    // as well.
                    if (piece.len() > 1 && piece.at(1) == '0') {
                        bits = 0x4000;
                        name = piece.slice_from(2);
                    } else {
                        name = piece.slice_from(1);
                    }
                    break;
                // Other first characters, including the digits 0 and 2 to 5, stay part of the
                // name.
                default: break;
            }
        }
        const AvmString key = AvmString::make(activation.gc(), name);
        if (!accessors) {
            auto f = make_native(activation, class_number, static_cast<uint16_t>(n));
            // The index moves on before the empty-name test, so an empty piece skips one native.
            // Starting at 5, "a,,b" gives a index 5 and b index 7.
            n += 1;
            if (key.is_empty()) return {};
            // This has to be asked before the value is set, since setting creates the property and
            // the answer would then be lost.
            const bool existed = target.has_own_property(activation, key);
            // If the class has no such native, the property is still set, to Value().
            auto set = target.set_internal(key, f ? Value::object(*f) : Value(), activation);
            if (!set) return set;
            // The prefix bits go only to a property this call created; one that was already there
            // keeps its attributes.
            if (!existed && bits != 0) target.set_attributes(activation.gc(), WStr(key), bits, 0);
            return {};
        }
        auto getter = make_native(activation, class_number, static_cast<uint16_t>(n));
        // Each name takes two indexes, getter first. Starting at 0, "a,b" gives a the pair 0 and
        // 1, and b the pair 2 and 3.
        auto setter = make_native(activation, class_number, static_cast<uint16_t>(n + 1));
        n += 2;
        // Without a getter nothing is changed, and an existing property of the name remains. A
        // missing setter is passed on as absent. The index has already moved by two in either
        // case.
        if (key.is_empty() || !getter) return {};
        // The accessor replaces any own property of the name.
        const auto& props = target.ptr()->properties;
        // The position is used at once, before anything else can change the map and shift it.
        if (const uint32_t pos = props.find(key, false); pos != PropertyMap<Property>::NONE)
            target.ptr().write(activation.gc()).properties.remove_at(pos);
        target.add_property(activation.gc(), key, *getter, setter, bits);
        return {};
    });
    PENNON_TRY_VOID(r);
    return Value();
}

constexpr Member kConstructionTest[] = {native_only("construction test", is_constructing, 0)};
// Both setters share one class number and are told apart by index: 0 for methods, 1 for accessors.
constexpr Member kSetNative[] = {native_only("ASSetNative", as_set_native, 0),
                                 native_only("ASSetNativeAccessor", as_set_native_accessor, 1)};

}  // namespace

Result<Value> as_set_native(Activation& activation, Object, std::span<const Value> args) {
    return set_natives(activation, args, false);
}

Result<Value> as_set_native_accessor(Activation& activation, Object, std::span<const Value> args) {
    return set_natives(activation, args, true);
}

// Ties the table to class number 2, the number make_native looks a binding up by.
constexpr ClassBinding construction_test{
    .name = "construction test", .native_class = 2, .prototype = kConstructionTest};
constexpr ClassBinding set_native{.name = "ASSetNative", .native_class = 4, .prototype = kSetNative};

}  // namespace asnative

namespace object {

// Changes the attributes of listed properties: args are the object, the names, the bits to set and
// the bits to clear. The two masks are converted before the name list, an order scripts can
// observe if their own conversion methods run.
Result<Value> as_set_prop_flags(Activation& activation, Object, std::span<const Value> args) {
    static constexpr const char* kGlobalsAsnativeTarget = "pennon_core::avm1::globals::object";
    if (args.empty()) {
        PENNON_WARN(kGlobalsAsnativeTarget, "ASSetPropFlags called without object to apply to!");
        return Value();
    }
    auto obj = PENNON_TRY(args[0].coerce_to_object_or_bare(activation));
    // A mask that is not given stays 0 and changes nothing.
    double set_n = 0;
    double clear_n = 0;
    if (args.size() > 2) {
        auto v = PENNON_TRY(args[2].coerce_to_f64(activation));
        set_n = v;
    }
    if (args.size() > 3) {
        auto v = PENNON_TRY(args[3].coerce_to_f64(activation));
        clear_n = v;
    }
    const uint16_t set_bits = clamp_bits(set_n);
    const uint16_t clear_bits = clamp_bits(clear_n);
    if (args.size() < 2) {
        PENNON_WARN(kGlobalsAsnativeTarget, "ASSetPropFlags called without property list!");
        return Value();
    }
    // A null list means every property, expressed by passing no name. It is tested before the
    // conversion below, which would turn null into ordinary text and look for a property of that
    // name.
    if (args[1].is_null()) {
        obj.set_attributes(activation.gc(), std::nullopt, set_bits, clear_bits);
        return Value();
    }
    auto list = PENNON_TRY(args[1].coerce_to_string(activation));
    PENNON_TRY_VOID(for_each_piece(list, [&](WStr piece) -> Result<void> {
        // The same two masks apply to every name. Pieces are used as they stand, so a space after
        // a comma becomes part of the name, and digits are not prefixes here.
        obj.set_attributes(activation.gc(), piece, set_bits, clear_bits);
        return {};
    }));
    return Value();
}

}  // namespace object

}  // namespace pennon_core::avm1::globals
