/*
 * Converts shader values between their typed form and script values. Going out, a visitor picks
 * the float or the short path by component type, and both end in a script Array. Coming in, one
 * Components cursor walks the script's array while read_floats or read_shorts fills the type that
 * the kind code selects, and the first bad component ends the conversion. Strings bypass the
 * components in both directions.
 */
#include "core/avm2/flash/display/pixel_bender_values.hpp"

#include <cmath>

#include "core/avm2/array_object.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_avm2_flash {

namespace pb = pennon_pixel_bender;
using pennon_core::avm2::ArrayStorage;
using pennon_core::avm2::Avm2;
using pennon_core::avm2::ErrorClass;
using pennon_core::avm2::Result;
using pennon_core::avm2::Value;

namespace {

Value float_value(float f) {
    const double d = f;
    const double frac = d - std::trunc(d);
    // Infinity minus its own truncation is NaN, so the isnan test keeps infinities as well as NaN
    // as Numbers. 2.5 leaves 0.5 and stays a Number; 3.0 leaves 0 and becomes the int 3.
    if (frac != 0.0 || std::isnan(frac)) return Value::number(d);
    return Value::integer(pennon_core::avm2::f64_to_i32(d));
}

Value array_of(Avm2& m, std::vector<Value> items) {
    return Value::object(pennon_core::avm2::new_array(m, std::move(items)));
}

template <std::size_t N>
Value floats(Avm2& m, const pb::Floats<N>& f) {
    std::vector<Value> items;
    for (float c : f.v) items.push_back(float_value(c));
    return array_of(m, std::move(items));
}

template <std::size_t N>
Value shorts(Avm2& m, const pb::Shorts<N>& s) {
    std::vector<Value> items;
    for (auto c : s.v) items.push_back(Value::integer(c));
    return array_of(m, std::move(items));
}

// The components of a script array, read one by one from the start.
class Components {
public:
    explicit Components(Value v) {
        // Anything but an Array, null included, leaves array_ empty, and next() then gives 0 every
        // time. sj_default_value in shader_args.cpp relies on this to get a type's zeros.
        if (v.is_object() && v.as_object().kind == pennon_core::avm2::ObjectKind::ArrayObject) array_ = v.as_object();
    }
    Result<double> next() {
        if (!array_) return 0.0;
        const auto storage = pennon_core::avm2::array_data(*array_).array.borrow();
        if (cursor_ >= storage->length()) return 0.0;
        // The cursor moves past a hole as well, so later components keep their places: [1, hole,
        // 3] read as four components gives 1, 0, 3 and, past the end, 0.
        const auto e = storage->get(cursor_++);
        if (!e) return 0.0;
        if (e->is_numeric()) return e->numeric();
        return pennon_core::avm2::fail(pennon_core::avm2::Error::make(ErrorClass::ArgumentError, 2004, {}));
    }

private:
    std::optional<pennon_core::avm2::Object> array_;
    std::uint64_t cursor_ = 0;
};

// The tests come before the cast because casting a double outside the target's range is undefined
// in C++. NaN needs its own test since it fails both comparisons. 40000 gives 32767, and -1.9 is
// cut to -1.
std::int16_t narrow16(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 32767.0) return 32767;
    if (d <= -32768.0) return -32768;
    return static_cast<std::int16_t>(d);
}

template <class T>
Result<pb::PixelBenderType> read_floats(Components& c) {
    T out;
    for (auto& f : out.v) {
        auto n = c.next();
        if (!n) return pennon_core::avm2::fail(std::move(n.error()));
        f = static_cast<float>(*n);
    }
    return out;
}

template <class T>
Result<pb::PixelBenderType> read_shorts(Components& c) {
    T out;
    for (auto& s : out.v) {
        auto n = c.next();
        if (!n) return pennon_core::avm2::fail(std::move(n.error()));
        s = narrow16(*n);
    }
    return out;
}

}  // namespace

Value PixelBenderTypeExt::as_avm2_value(const pb::PixelBenderType& value, Avm2& m, bool tint_as_int) {
    if (const auto* s = std::get_if<pb::TString>(&value))
        return Value::string(pennon_core::avm2::AvmString::new_utf8(m.cx.mc(), s->text));
    // The flag matters for the single-component TInt alone: with it 3 is shown as 3, without it as
    // [3]. A TInt2 is an Array either way.
    if (const auto* i = std::get_if<pb::TInt>(&value); i && tint_as_int) return Value::integer(i->v[0]);
    return std::visit(
        [&](const auto& t) -> Value {
            using T = std::decay_t<decltype(t)>;
            // Strings have returned already; this branch is there so that the visitor compiles for
            // TString, which the component branches do not fit.
            if constexpr (std::is_same_v<T, pb::TString>) return Value::undefined();
            else if constexpr (std::is_same_v<typename decltype(t.v)::value_type, float>) return floats(m, t);
            else return shorts(m, t);
        },
        value);
}

Result<pb::PixelBenderType> PixelBenderTypeExt::from_avm2_value(Avm2& m, Value value, pb::PixelBenderTypeCode kind) {
    using C = pb::PixelBenderTypeCode;
    Components c(value);
    switch (kind) {
        case C::TFloat: return read_floats<pb::TFloat>(c);
        case C::TFloat2: return read_floats<pb::TFloat2>(c);
        case C::TFloat3: return read_floats<pb::TFloat3>(c);
        case C::TFloat4: return read_floats<pb::TFloat4>(c);
        case C::TFloat2x2: return read_floats<pb::TFloat2x2>(c);
        case C::TFloat3x3: return read_floats<pb::TFloat3x3>(c);
        case C::TFloat4x4: return read_floats<pb::TFloat4x4>(c);
        case C::TInt: return read_shorts<pb::TInt>(c);
        case C::TInt2: return read_shorts<pb::TInt2>(c);
        case C::TInt3: return read_shorts<pb::TInt3>(c);
        case C::TInt4: return read_shorts<pb::TInt4>(c);
        case C::TBool: return read_shorts<pb::TBool>(c);
        case C::TBool2: return read_shorts<pb::TBool2>(c);
        case C::TBool3: return read_shorts<pb::TBool3>(c);
        case C::TBool4: return read_shorts<pb::TBool4>(c);
        case C::TString: {
            // The value itself is converted, not its components, so an object's own toString may
            // run here and its error is passed on.
            auto s = pennon_core::avm2::to_string_full(m, value);
            if (!s) return pennon_core::avm2::fail(std::move(s.error()));
            return pb::TString{utf8(*s)};
        }
    }
    // Reached only with a code that no case lists.
    return pb::TString{};
}

}  // namespace pennon_avm2_flash
