// Conversions between the kinds of values, loose equality, less-than and
// instanceof; every rule follows the SWF version of the running code.
#include "core/avm1/value.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "swf/types/place_object.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

// Keeps the path beside the object. Equality compares paths alone, so two references with the same
// path are equal even when made with different objects.
MovieClipReference MovieClipReference::make(pennon_gc::Mutation& mc, AvmString path, Object cached) {
    return MovieClipReference(mc.alloc<MovieClipReferenceData>(MovieClipReferenceData{path, cached}));
}

// Wraps modulo 2^32 and reads the bits as signed: 4294967295 gives -1 and 2147483648 gives
// -2147483648.
int32_t f64_to_i32(double n) noexcept { return static_cast<int32_t>(f64_to_u32(n)); }

uint32_t f64_to_u32(double n) noexcept {
    // NaN has to leave first, since casting it to an integer is undefined in C++.
    if (std::isnan(n)) return 0;
    // Below 2^63 in magnitude the signed cast is defined and drops the fraction; the low 32 bits
    // are then kept. So -1.5 becomes -1 and then 4294967295, and 4294967297 becomes 1. Larger
    // numbers and the infinities take the full routine.
    if (std::fabs(n) < 9223372036854775808.0)
        return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(n)));
    return pennon_core::ecma_conversions::f64_to_wrapping_u32_full(n);
}

namespace {

// Runs no script: an object or clip that gets here gives NaN, so callers wanting valueOf must call
// it first.
double primitive_to_f64(const Value& v, uint8_t version) noexcept {
    switch (v.kind()) {
        case Value::Kind::Undefined:
        // This decides comparisons too: undefined < 1 is 0 < 1, hence true, in version 6, but NaN
        // and so undefined in version 7.
        case Value::Kind::Null: return version < 7 ? 0.0 : std::nan("");
        case Value::Kind::Bool: return v.get_bool() ? 1.0 : 0.0;
        case Value::Kind::Number: return v.get_number();
        case Value::Kind::String: return string_to_f64(v.get_string(), version);
        default: return std::nan("");
    }
}

}  // namespace

Result<double> Value::coerce_to_f64(Activation& activation) const {
    const uint8_t version = activation.swf_version();
    Object obj;
    if (kind() == Kind::MovieClip) {
        // A clip that no longer resolves becomes a bare object and goes on to the valueOf call
        // like any other.
        auto o = PENNON_TRY(coerce_to_object_or_bare(activation));
        obj = o;
    } else if (kind() == Kind::Object) {
        obj = get_object();
    } else {
        return primitive_to_f64(*this, version);
    }
    // Display objects have a fixed answer, and their valueOf isn't called.
    if (obj.is_display_object()) return version < 5 ? 0.0 : std::nan("");
    auto r = PENNON_TRY(obj.call_method(activation.common().str_valueOf, {}, activation, CallReason::Special));
    // valueOf gets one chance: an object it returns isn't converted in turn, so the conversion
    // can't go round in circles. A string such as "12" still goes through the number parse below.
    if (r.is_object()) return version < 5 ? 0.0 : std::nan("");
    if (r.is_movie_clip()) return std::nan("");
    return primitive_to_f64(r, version);
}

Result<int32_t> Value::coerce_to_i32(Activation& activation) const {
    // A number needs no version rule and no script, so the common case skips the general
    // conversion.
    if (kind() == Kind::Number) return f64_to_i32(p_.n);
    auto n = PENNON_TRY(coerce_to_f64(activation));
    return f64_to_i32(n);
}

Result<uint32_t> Value::coerce_to_u32(Activation& activation) const {
    auto n = PENNON_TRY(coerce_to_f64(activation));
    return f64_to_u32(n);
}

// The text of a value under the running version's rules. Only ordinary objects call the script's
// toString here; an error from it is passed on.
Result<AvmString> Value::coerce_to_string(Activation& activation) const {
    const auto& common = activation.common();
    const uint8_t version = activation.swf_version();
    switch (kind()) {
        // Before version 7 undefined reads as empty text, while null has its name in every
        // version.
        case Kind::Undefined: return version >= 7 ? AvmString(common.str_undefined) : AvmString(common.empty());
        case Kind::Null: return AvmString(common.str_null);
        case Kind::Bool:
            if (version >= 5) return p_.b ? AvmString(common.str_true) : AvmString(common.str_false);
            // Version 4 and older write booleans as the digits 1 and 0.
            return AvmString(common.ascii_char(p_.b ? '1' : '0'));
        case Kind::Number: return f64_to_string(activation, p_.n);
        case Kind::String: return get_string();
        case Kind::Object: {
            const Object obj = get_object();
            const NativeObject& native = obj.native();
            // A boxed string gives its text directly, so a toString that a script put on it isn't
            // called.
            if (native.kind == NativeObject::Kind::String) return native.s();
            if (native.is_display_object()) {
                auto path = activation.host().display_path(activation, obj);
                return path ? *path : AvmString(common.empty());
            }
            auto r = PENNON_TRY(obj.call_method(common.str_toString, {}, activation, CallReason::Special));
            // Only a string result counts. A toString returning the number 5 gives the object's
            // type text, not "5".
            if (r.is_string()) return r.get_string();
            return obj.is_function() ? AvmString(common.str_type_function) : AvmString(common.str_type_object);
        }
        case Kind::MovieClip: {
            auto obj = activation.host().resolve_clip(activation, get_movie_clip());
            if (!obj) return AvmString(common.empty());
            auto path = activation.host().display_path(activation, *obj);
            // A clip that doesn't resolve is empty text, whereas one that resolves but has no
            // display path falls back to the path stored in the reference.
            return path ? *path : get_movie_clip().path();
        }
    }
    return AvmString(common.empty());
}

bool Value::as_bool(uint8_t swf_version) const noexcept {
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null: return false;
        case Kind::Bool: return p_.b;
        case Kind::Number: return !(p_.n == 0 || std::isnan(p_.n));
        case Kind::String: {
            // From version 7 a string is true when it has length, so "0" is true. Earlier it goes
            // through its number, and "0" is false, as is any text that parses to NaN.
            if (swf_version >= 7) return get_string().len() != 0;
            const double n = string_to_f64(get_string(), swf_version);
            return !(n == 0 || std::isnan(n));
        }
        default: return true;
    }
}

Result<Value> Value::to_primitive(Activation& activation) const {
    if (is_primitive()) return *this;
    const auto& common = activation.common();
    if (kind() == Kind::Object) {
        const Object obj = get_object();
        // Dates are asked for toString from version 6 on, other objects for valueOf.
        const bool date = obj.native().kind == NativeObject::Kind::Date && activation.swf_version() >= 6;
        auto r = obj.call_method(date ? AvmString(common.str_toString) : AvmString(common.str_valueOf), {}, activation,
                                 CallReason::Special);
        if (!r) return r;
        if (r->is_primitive()) return *r;
        // The result may still be an object: when the method gives no primitive, the value comes
        // back unchanged, so callers must check the kind.
        return *this;
    }
    auto obj = PENNON_TRY(coerce_to_object_or_bare(activation));
    auto r = obj.call_method(common.str_valueOf, {}, activation, CallReason::Special);
    if (!r) return r;
    // For a clip the valueOf result is only a test. If it is undefined the clip's path text is
    // returned, otherwise the clip itself and not that result.
    if (!r->is_undefined()) return *this;
    auto s = PENNON_TRY(coerce_to_string(activation));
    return Value::string(s);
}

// None means that no object can be had, which is different from an error. Primitives are wrapped
// by running a constructor, so this may call script code.
Result<std::optional<Object>> Value::coerce_to_object(Activation& activation) const {
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null: return std::optional<Object>();
        case Kind::Object: return std::optional<Object>(get_object());
        case Kind::MovieClip: return activation.host().resolve_clip(activation, get_movie_clip());
        default: break;
    }
    const auto& common = activation.common();
    // The constructor is looked up by name in the version's globals on each call, so a script's
    // replacement for Number or String is the one used. Where it is gone or isn't a function, the
    // result is none.
    auto global = activation.host().global_object(activation.swf_version());
    if (!global) return std::optional<Object>();
    AvmString name = kind() == Kind::Bool     ? AvmString(common.str_Boolean)
                     : kind() == Kind::Number ? AvmString(common.str_Number)
                                              : AvmString(common.str_String);
    auto ctor = PENNON_TRY(global->get_opt(name, activation, false));
    if (!ctor || !ctor->is_object() || !ctor->get_object().is_function()) return std::optional<Object>();
    // The copy gives the one-element argument span an address that lasts through the call.
    const Value arg = *this;
    auto made = PENNON_TRY(FunctionObject::construct(ctor->get_object(), activation, std::span<const Value>(&arg, 1)));
    if (made.is_object()) return std::optional<Object>(made.get_object());
    return std::optional<Object>();
}

Result<Object> Value::coerce_to_object_or_bare(Activation& activation) const {
    auto o = PENNON_TRY(coerce_to_object(activation));
    if (o) return *o;
    return Object::new_without_proto(activation.gc());
}

// Unlike coerce_to_object this never wraps a primitive, so no constructor runs.
std::optional<Object> Value::as_object(Activation& activation) const {
    if (kind() == Kind::Object) return get_object();
    if (kind() == Kind::MovieClip) return activation.host().resolve_clip(activation, get_movie_clip());
    return std::nullopt;
}

// Clips, whether references or display objects, become undefined here; other values pass through
// unchanged.
Value Value::as_swf4_variable() const noexcept {
    if (kind() == Kind::MovieClip) return Value();
    if (kind() == Kind::Object && get_object().is_display_object()) return Value();
    return *this;
}

// Equality without conversion: the kinds must match, so 1 and "1" differ. Objects compare by
// identity and clip references by path.
bool operator==(const Value& a, const Value& b) noexcept {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Value::Kind::Undefined:
        case Value::Kind::Null: return true;
        case Value::Kind::Bool: return a.p_.b == b.p_.b;
        // Two NaNs count as equal here, unlike plain floating-point comparison.
        case Value::Kind::Number: return a.p_.n == b.p_.n || (std::isnan(a.p_.n) && std::isnan(b.p_.n));
        case Value::Kind::String: return pennon_wstr::ops::str_eq(a.get_string(), b.get_string());
        case Value::Kind::Object: return a.p_.o == b.p_.o;
        case Value::Kind::MovieClip:
            return pennon_wstr::ops::str_eq(a.get_movie_clip().path(), b.get_movie_clip().path());
    }
    return false;
}

// Loose equality as a loop: a pass either decides or converts an operand and starts over. For true
// == "1" the boolean becomes 1, then the string is parsed and 1 == 1 holds.
Result<bool> Value::abstract_eq(const Value& other_in, Activation& activation) const {
    const uint8_t version = activation.swf_version();
    const auto& common = activation.common();
    Value self = *this;
    Value other = other_in;
    for (;;) {
        // Up to version 5 both operands go through valueOf before anything is compared, the right
        // one first, so even two objects can be equal by value. Later versions compare two objects
        // by identity.
        if (version <= 5) {
            if (other.is_object() && !other.get_object().is_display_object()) {
                auto r =
                    PENNON_TRY(other.get_object().call_method(common.str_valueOf, {}, activation, CallReason::Special));
                other = r;
            }
            if (self.is_object() && !self.get_object().is_display_object()) {
                auto r =
                    PENNON_TRY(self.get_object().call_method(common.str_valueOf, {}, activation, CallReason::Special));
                self = r;
            }
        }
        const Kind a = self.kind();
        const Kind b = other.kind();
        // Null and undefined equal each other but not false: the boolean becomes 0, and a number
        // against undefined falls through to the final false.
        if (self.is_nullish() && other.is_nullish()) return true;
        if (a == Kind::Bool && b == Kind::Bool) return self.p_.b == other.p_.b;
        if (a == Kind::Bool) {
            self = Value::number(self.p_.b ? 1 : 0);
            continue;
        }
        if (b == Kind::Bool) {
            other = Value::number(other.p_.b ? 1 : 0);
            continue;
        }
        if (a == Kind::Number && b == Kind::Number)
            return self.p_.n == other.p_.n || (std::isnan(self.p_.n) && std::isnan(other.p_.n));
        // Here a NaN from either side makes the result false; only two operands that are already
        // numbers treat NaN as equal to NaN.
        if (a == Kind::Number && b == Kind::String) return self.p_.n == string_to_f64(other.get_string(), version);
        if (a == Kind::String && b == Kind::Number) return string_to_f64(self.get_string(), version) == other.p_.n;
        if (a == Kind::String && b == Kind::String)
            return pennon_wstr::ops::str_eq(self.get_string(), other.get_string());
        if (a == Kind::Object && b == Kind::Object) return self.p_.o == other.p_.o;
        if (a == Kind::Object || b == Kind::Object) {
            const bool self_is_obj = a == Kind::Object;
            const Object obj = self_is_obj ? self.get_object() : other.get_object();
            // A display object never equals a primitive, and its valueOf isn't called to find out.
            if (obj.is_display_object()) return false;
            auto r = PENNON_TRY(obj.call_method(common.str_valueOf, {}, activation, CallReason::Special));
            // This ends the loop when valueOf yields another object; converting that again might
            // never finish.
            if (r.is_object() || r.is_movie_clip()) return false;
            (self_is_obj ? self : other) = r;
            continue;
        }
        // References are compared by the text they resolve to now, not by their stored paths as in
        // operator==.
        if (a == Kind::MovieClip && b == Kind::MovieClip) {
            auto x = PENNON_TRY(self.coerce_to_string(activation));
            auto y = PENNON_TRY(other.coerce_to_string(activation));
            return pennon_wstr::ops::str_eq(x, y);
        }
        return false;
    }
}

Result<Value> Value::abstract_lt(const Value& other_in, Activation& activation) const {
    const uint8_t version = activation.swf_version();
    const auto& common = activation.common();
    Value self = *this;
    Value other = other_in;
    // Both operands are converted before any comparison, the left one first, which scripts with
    // side effects in valueOf can observe.
    for (Value* v : {&self, &other}) {
        if (v->is_object() && !v->get_object().is_display_object()) {
            auto r = v->get_object().call_method(common.str_valueOf, {}, activation, CallReason::Special);
            if (!r) return r;
            // An ordinary object coming out of valueOf makes the answer false, whereas the NaN
            // case below answers undefined.
            if (r->is_object() && !r->get_object().is_display_object()) return Value::boolean(false);
            *v = *r;
        }
    }
    // Two strings compare as text, so "10" < "9" is true; with one number, "10" < 9 compares 10
    // and 9 and is false.
    if (self.is_string() && other.is_string())
        return Value::boolean(pennon_wstr::ops::str_cmp(self.get_string(), other.get_string()) < 0);
    auto num = [version](const Value& v) -> double {
        switch (v.kind()) {
            // Objects left at this point are display objects, since ordinary ones were converted
            // or returned above.
            case Kind::Object: return version < 5 ? 0.0 : std::nan("");
            case Kind::MovieClip: return std::nan("");
            default: return primitive_to_f64(v, version);
        }
    };
    const double x = num(self);
    const double y = num(other);
    // Undefined rather than false lets the caller tell operands without an order from a left side
    // that isn't smaller.
    if (std::isnan(x) || std::isnan(y)) return Value();
    return Value::boolean(x < y);
}

namespace {
// Every instanceof reads it: its hash is known at compile time.
constexpr uint64_t kPrototypeHash = folded_name_hash("prototype");
}  // namespace

Result<bool> Value::instance_of(const Value& constructor, Activation& activation) const {
    // Tested first, so a primitive on the left causes no conversion of the constructor.
    if (is_primitive()) return false;
    // Objects as they are: the conversions only give them back.
    std::optional<Object> ctor;
    if (constructor.is_object()) ctor = constructor.get_object();
    else ctor = PENNON_TRY(constructor.coerce_to_object(activation));
    if (!ctor) return false;
    // (Object::get_data's read, the name's hash not made again.)
    const auto& props = ctor->ptr()->properties;
    // Reads the constructor's own stored property: an inherited prototype isn't found and no
    // getter runs. Whether case matters follows the running version.
    const uint32_t pos = props.find_hashed(activation.common().str_prototype, kPrototypeHash,
                                           case_sensitive_for(activation.swf_version()));
    if (pos == PropertyMap<Property>::NONE) return false;
    const Value& stored = props.value(pos).value;
    std::optional<Object> proto;
    if (stored.is_object()) proto = stored.get_object();
    else proto = PENNON_TRY(stored.coerce_to_object(activation));
    if (!proto) return false;
    const auto self = is_object() ? std::optional<Object>(get_object()) : as_object(activation);
    // A clip reference that doesn't resolve is an instance of nothing.
    if (!self) return false;
    return self->is_instance_of(activation, *proto);
}

// None means the value names no blend mode, while null, undefined and non-finite numbers mean
// Normal.
std::optional<BlendMode> Value::as_blend_mode() const noexcept {
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null: return BlendMode::Normal;
        case Kind::Number: {
            const double n = p_.n;
            if (!std::isfinite(n)) return BlendMode::Normal;
            // The number wraps to a byte before the range test: 258 becomes 2 and is looked up,
            // while -1 becomes 255 and is refused. fmod keeps the sign, hence the added 256.
            double r = std::fmod(std::trunc(n), 256.0);
            if (r < 0) r += 256;
            const auto b = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
            if (b <= 1) return BlendMode::Normal;
            if (b > 14) return std::nullopt;
            return swf::types::blend_mode_from_u8(b);
        }
        case Kind::String: {
            const WStr s = get_string();
            std::string text;
            for (uint16_t u : s) {
                // Refused before narrowing to char, where a wide unit could be cut down to a
                // letter that matches a mode.
                if (u > 127) return std::nullopt;
                text.push_back(static_cast<char>(u));
            }
            return swf::types::blend_mode_from_str(text);
        }
        default: return std::nullopt;
    }
}

AvmString Value::type_name(Activation& activation) const {
    const auto& c = activation.common();
    switch (kind()) {
        case Kind::Undefined: return c.str_undefined;
        case Kind::Null: return c.str_null;
        case Kind::Bool: return c.str_boolean;
        case Kind::Number: return c.str_number;
        case Kind::String: return c.str_string;
        // Functions have the Object kind too, so they are told apart here.
        case Kind::Object: return get_object().is_function() ? AvmString(c.str_function) : AvmString(c.str_object);
        case Kind::MovieClip: return c.str_movieclip;
    }
    return c.str_undefined;
}

std::string Value::debug() const {
    switch (kind()) {
        case Kind::Undefined: return "Undefined";
        case Kind::Null: return "Null";
        case Kind::Bool: return fmt::format("Bool({})", p_.b);
        case Kind::Number: return fmt::format("Number({})", p_.n);
        case Kind::String: return fmt::format("String({})", get_string());
        case Kind::Object: return fmt::format("Object({})", get_object().debug());
        case Kind::MovieClip: return fmt::format("MovieClip({})", get_movie_clip().path());
    }
    return {};
}

// --- arguments of natives ---

namespace {
// A missing argument reads as undefined.
Value arg_at(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value(); }
}  // namespace

bool ParametersExt::get_bool(Activation& activation, size_t i) const {
    return i < args_.size() && args_[i].as_bool(activation.swf_version());
}

Result<int32_t> ParametersExt::get_i32(Activation& activation, size_t i) const {
    // A missing argument gives 0, and so does an explicit undefined. The try_ forms tell them
    // apart: none for the missing one, 0 for undefined.
    if (i >= args_.size()) return 0;
    return args_[i].coerce_to_i32(activation);
}

Result<uint32_t> ParametersExt::get_u32(Activation& activation, size_t i) const {
    if (i >= args_.size()) return 0u;
    return args_[i].coerce_to_u32(activation);
}

Result<std::optional<int32_t>> ParametersExt::try_get_i32(Activation& activation, size_t i) const {
    if (i >= args_.size()) return std::optional<int32_t>();
    auto r = PENNON_TRY(args_[i].coerce_to_i32(activation));
    return std::optional<int32_t>(r);
}

Result<std::optional<uint32_t>> ParametersExt::try_get_u32(Activation& activation, size_t i) const {
    if (i >= args_.size()) return std::optional<uint32_t>();
    auto r = PENNON_TRY(args_[i].coerce_to_u32(activation));
    return std::optional<uint32_t>(r);
}

// Wraps modulo 256 instead of clamping: 300 gives 44 and -1 gives 255. NaN and the infinities give
// 0, and none is kept for a missing argument.
Result<std::optional<uint8_t>> ParametersExt::try_get_u8(Activation& activation, size_t i) const {
    if (i >= args_.size()) return std::optional<uint8_t>();
    auto r = PENNON_TRY(arg_at(args_, i).coerce_to_f64(activation));
    const double n = r;
    if (!std::isfinite(n)) return std::optional<uint8_t>(0);
    double m = std::fmod(std::trunc(n), 256.0);
    if (m < 0) m += 256;
    return std::optional<uint8_t>(static_cast<uint8_t>(std::clamp(m, 0.0, 255.0)));
}

}  // namespace pennon_core::avm1
