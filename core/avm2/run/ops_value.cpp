// Value ops out of line: the general arithmetic (operands that are not both
// numbers), conversions, comparisons, typeof, returns and domain memory.
#include <cmath>
#include <cstring>

#include "core/avm2/coerce.hpp"
#include "core/avm2/outside_growth.hpp"
#include "core/avm2/run/number_modulo.hpp"
#include "core/avm2/run/ops.hpp"
#include "core/avm2/run/xml_object.hpp"

namespace pennon_core::avm2::ops {

using pennon_gc::Mutation;
using verify::OpCode;

namespace {

Value normalised(double d) noexcept {
    // The range test must come before the cast, because casting an out-of-range double to int32_t
    // is undefined in C++. NaN fails both comparisons and infinities fail one, so they stay
    // numbers.
    if (d >= -2147483648.0 && d <= 2147483647.0) {
        const auto i = static_cast<int32_t>(d);
        // Negative zero compares equal to 0 after the round trip, but an integer cannot hold its
        // sign, so signbit keeps it as a number.
        if (static_cast<double>(i) == d && !(i == 0 && std::signbit(d))) return Value::integer(i);
    }
    return Value::number(d);
}

// The integer kind is signed, so only the lower half of the unsigned range fits in it. 0x7FFFFFFF
// stays an integer; 0xFFFFFFFF becomes the number 4294967295, which a double holds exactly.
Value u32_value(uint32_t u) noexcept {
    return u < 0x8000'0000u ? Value::integer(static_cast<int32_t>(u)) : Value::number(u);
}

// Integers and numbers convert without touching the machine; every other kind goes through
// to_number_full, whose failure is passed up to the caller.
Result<int32_t> to_i32(Activation& a, Value v) {
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    if (v.kind() == Value::Kind::Number) return f64_to_i32(v.as_number());
    auto n = PENNON_TRY(to_number_full(a.m, v));
    return f64_to_i32(n);
}

Result<uint32_t> to_u32(Activation& a, Value v) {
    auto i = PENNON_TRY(to_i32(a, v));
    // The bits are kept and only their reading changes, so integer -1 comes out as 4294967295.
    return static_cast<uint32_t>(i);
}

// A string past the longest a string can be, or one whose buffer the memory
// ceiling refuses: the out-of-memory error (#1000) that the script may catch.
Error too_long_for_a_string() { return Error::make(ErrorClass::Error, 1000, {}); }

Result<double> to_num(Activation& a, Value v) {
    if (v.is_numeric()) return v.numeric();
    return to_number_full(a.m, v);
}

}  // namespace

// Tries strings first, then a pair of XML values, then primitives. The stack is written and popped
// only once a result exists, so a failure leaves both operands and sp as they were.
Status add(Activation& a, Value*& sp) {
    Avm2& m = a.m;
    const Value x = sp[-2], y = sp[-1];
    Mutation& mc = m.cx.mc();
    // One string operand is enough to make this a concatenation: 1 and "2" give "12". The left
    // operand converts first, so its error is the one reported if both would fail.
    if (x.is_string() || y.is_string()) {
        auto l = PENNON_TRY(to_string_full(m, x));
        auto r = PENNON_TRY(to_string_full(m, y));
        auto joined = admitted_concat(mc, l, r);
        if (!joined) return fail(too_long_for_a_string());
        sp[-2] = Value::string(*joined);
        --sp;
        return {};
    }
    // Must be tested before the primitive conversion below, which would lose the XML items. Both
    // sides have to be XML; with only one, the operands go on to that conversion.
    if (is_xml_or_list(x) && is_xml_or_list(y)) {
        // Two XML values join into a list of the items of both.
        const Object list = new_xml_list(m, {});
        xml_list_append(m, list, x);
        xml_list_append(m, list, y);
        sp[-2] = Value::object(list);
        --sp;
        return {};
    }
    auto px = PENNON_TRY(to_primitive(m, x, false));
    auto py = PENNON_TRY(to_primitive(m, y, false));
    const ConvertContext conv = a.convert();
    // Tested a second time because an object that was no string above may have turned into one
    // through to_primitive. Only when neither primitive is a string are the two added as numbers.
    if (px.is_string() || py.is_string()) {
        auto joined = admitted_concat(mc, coerce_to_string(px, conv), coerce_to_string(py, conv));
        if (!joined) return fail(too_long_for_a_string());
        sp[-2] = Value::string(*joined);
    } else {
        sp[-2] = Value::number(coerce_to_number(px, conv) + coerce_to_number(py, conv));
    }
    --sp;
    return {};
}

// Handles two operand layouts. The multiply-by-constant codes take their second factor from the op
// and rewrite the top slot in place; all the others pop the right operand and leave the result in
// the left operand's slot.
Status arith(Activation& a, Value*& sp, const Op& op) {
    switch (op.code) {
        case OpCode::MultiplyByInt:
        case OpCode::MultiplyByDouble: {
            auto v = PENNON_TRY(to_num(a, sp[-1]));
            if (op.code == OpCode::MultiplyByDouble) {
                sp[-1] = Value::number(v * op.f64());
                return {};
            }
            const Value x = sp[-1];
            const int32_t c = op.i32();
            if (x.kind() == Value::Kind::Integer) {
                int32_t r;
                // An integer product is kept only if it fits and is not a zero that should carry a
                // minus sign. -3 times 0 gives r == 0 with a negative factor, so it falls through
                // to the double product, which is -0.0; 65536 times 65536 overflows and becomes
                // the number 4294967296.
                if (!__builtin_mul_overflow(x.as_integer(), c, &r) && !(r == 0 && (x.as_integer() < 0 || c < 0))) {
                    sp[-1] = Value::integer(r);
                    return {};
                }
            }
            sp[-1] = Value::number(v * c);
            return {};
        }
        default: break;
    }
    const Value x = sp[-2], y = sp[-1];
    // Both operands are already copied, so sp can drop here and sp[-1] is the left operand's slot
    // from now on. A conversion that fails below therefore returns with sp already lowered by one.
    --sp;
    switch (op.code) {
        case OpCode::Subtract: {
            // The right operand converts first here, and likewise for Divide and the int32 group
            // further down, while Multiply and Modulo start with the left. The order decides which
            // error surfaces when both conversions fail.
            auto r = PENNON_TRY(to_num(a, y));
            auto l = PENNON_TRY(to_num(a, x));
            sp[-1] = Value::number(l - r);
            return {};
        }
        case OpCode::Multiply: {
            if (x.kind() == Value::Kind::Integer && y.kind() == Value::Kind::Integer) {
                int32_t r;
                // Same two exclusions as for the constant factor: overflow, and a zero product
                // with a negative operand, both need the double result.
                if (!__builtin_mul_overflow(x.as_integer(), y.as_integer(), &r) &&
                    !(r == 0 && (x.as_integer() < 0 || y.as_integer() < 0))) {
                    sp[-1] = Value::integer(r);
                    return {};
                }
            }
            auto l = PENNON_TRY(to_num(a, x));
            auto r = PENNON_TRY(to_num(a, y));
            sp[-1] = Value::number(l * r);
            return {};
        }
        case OpCode::Divide: {
            auto r = PENNON_TRY(to_num(a, y));
            auto l = PENNON_TRY(to_num(a, x));
            // Division always runs in doubles and the quotient is narrowed afterwards: 6 / 3 is
            // stored as integer 2, 1 / 2 as the number 0.5, and a division by zero as an infinity
            // or NaN.
            sp[-1] = normalised(l / r);
            return {};
        }
        case OpCode::Modulo: {
            auto l = PENNON_TRY(to_num(a, x));
            auto r = PENNON_TRY(to_num(a, y));
            sp[-1] = Value::number(number_modulo(l, r));
            return {};
        }
        default: break;
    }
    auto r = PENNON_TRY(to_i32(a, y));
    auto l = PENNON_TRY(to_i32(a, x));
    // Add, subtract and multiply use the unsigned copies because signed overflow is undefined in
    // C++, whereas unsigned arithmetic wraps: 2147483647 plus 1 gives -2147483648.
    const uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
    switch (op.code) {
        case OpCode::AddI: sp[-1] = Value::integer(static_cast<int32_t>(ul + ur)); break;
        case OpCode::SubtractI: sp[-1] = Value::integer(static_cast<int32_t>(ul - ur)); break;
        case OpCode::MultiplyI: sp[-1] = Value::integer(static_cast<int32_t>(ul * ur)); break;
        case OpCode::BitAnd: sp[-1] = Value::integer(l & r); break;
        case OpCode::BitOr: sp[-1] = Value::integer(l | r); break;
        case OpCode::BitXor: sp[-1] = Value::integer(l ^ r); break;
        // Only the low five bits of the count matter, so a shift by 33 is a shift by 1. Without
        // the mask, a count of 32 or more would be undefined in C++.
        case OpCode::LShift: sp[-1] = Value::integer(static_cast<int32_t>(ul << (ur & 31))); break;
        case OpCode::RShift: sp[-1] = Value::integer(l >> (ur & 31)); break;
        // Shifts the unsigned copy so zeros come in from the left. -1 shifted by 0 is 4294967295,
        // too large for the integer kind, hence u32_value.
        case OpCode::URShift: sp[-1] = u32_value(ul >> (ur & 31)); break;
        default: return fail(corrupt_error());
    }
    return {};
}

// Replaces the top slot in place, so sp never moves. The first switch works in doubles; the codes
// after it work on the operand as an int32.
Status unary(Activation& a, Value*& sp, const Op& op) {
    const Value v = sp[-1];
    switch (op.code) {
        case OpCode::Negate: {
            auto n = PENNON_TRY(to_num(a, v));
            // Negating as a double lets 0 become -0.0, which an integer result could not express.
            sp[-1] = Value::number(-n);
            return {};
        }
        case OpCode::Increment:
        case OpCode::Decrement: {
            auto n = PENNON_TRY(to_num(a, v));
            // Going through a double lets the count leave the int32 range: 2147483647 plus 1
            // becomes the number 2147483648, where IncrementI wraps to -2147483648.
            sp[-1] = normalised(n + (op.code == OpCode::Increment ? 1.0 : -1.0));
            return {};
        }
        default: break;
    }
    auto i = PENNON_TRY(to_i32(a, v));
    const uint32_t u = static_cast<uint32_t>(i);
    switch (op.code) {
        case OpCode::NegateI: sp[-1] = Value::integer(static_cast<int32_t>(0u - u)); break;
        case OpCode::IncrementI: sp[-1] = Value::integer(static_cast<int32_t>(u + 1)); break;
        case OpCode::DecrementI: sp[-1] = Value::integer(static_cast<int32_t>(u - 1)); break;
        case OpCode::BitNot: sp[-1] = Value::integer(~i); break;
        // Spreads the lowest bit over the whole integer: 3 gives -1 and 2 gives 0. The two cases
        // below do the same from bit 7 and bit 15, so 0xFF becomes -1 under Sxi8.
        case OpCode::Sxi1: sp[-1] = Value::integer((u & 1) ? -1 : 0); break;
        case OpCode::Sxi8: sp[-1] = Value::integer(static_cast<int8_t>(u & 0xFF)); break;
        case OpCode::Sxi16: sp[-1] = Value::integer(static_cast<int16_t>(u & 0xFFFF)); break;
        default: return fail(corrupt_error());
    }
    return {};
}

// A SwapPop code is split into its plain conversion plus a flag, so each conversion is written
// once and the flag only decides where the result lands.
Status convert(Activation& a, Value*& sp, const Op& op) {
    Avm2& m = a.m;
    bool swap_pop = false;
    OpCode code = op.code;
    switch (code) {
        case OpCode::CoerceSwapPop: code = OpCode::Coerce, swap_pop = true; break;
        case OpCode::CoerceBSwapPop: code = OpCode::CoerceB, swap_pop = true; break;
        case OpCode::CoerceDSwapPop: code = OpCode::CoerceD, swap_pop = true; break;
        case OpCode::CoerceISwapPop: code = OpCode::CoerceI, swap_pop = true; break;
        case OpCode::CoerceUSwapPop: code = OpCode::CoerceU, swap_pop = true; break;
        case OpCode::ConvertSSwapPop: code = OpCode::ConvertS, swap_pop = true; break;
        default: break;
    }
    const Value v = sp[-1];
    Value out;
    switch (code) {
        case OpCode::CoerceB: out = Value::boolean(coerce_to_boolean(v)); break;
        case OpCode::CoerceD: {
            auto n = PENNON_TRY(to_num(a, v));
            out = Value::number(n);
            break;
        }
        case OpCode::CoerceI: {
            auto i = PENNON_TRY(to_i32(a, v));
            out = Value::integer(i);
            break;
        }
        case OpCode::CoerceU: {
            auto u = PENNON_TRY(to_u32(a, v));
            out = u32_value(u);
            break;
        }
        case OpCode::CoerceS:
            // Null and undefined both become null here, while ConvertS sends them on to
            // to_string_full and yields a string. Every other value is treated alike by the two
            // codes.
            if (v.is_nullish()) {
                out = Value::null();
                break;
            }
            [[fallthrough]];
        case OpCode::ConvertS: {
            if (v.is_string()) {
                out = v;
                break;
            }
            auto s = PENNON_TRY(to_string_full(m, v));
            out = Value::string(s);
            break;
        }
        case OpCode::CoerceO: out = v.is_undefined() ? Value::null() : v; break;
        case OpCode::ConvertO:
            // The one conversion that rejects null and undefined outright; CoerceO above lets null
            // through and turns undefined into null.
            if (v.is_nullish()) return fail(null_receiver_error(m, v, nullptr));
            out = v;
            break;
        case OpCode::Coerce: {
            auto r = PENNON_TRY(coerce_value_to_type(m, v, Class::from_ptr(op.ref<ClassData>())));
            out = r;
            break;
        }
        default: return fail(corrupt_error());
    }
    if (swap_pop) {
        // The converted top overwrites the value beneath it: a stack ending in a, b ends in the
        // converted b alone. Nothing is written before the conversion succeeds.
        sp[-2] = out;
        --sp;
    } else {
        sp[-1] = out;
    }
    return {};
}

// Strict equality converts nothing, loose equality converts only for mixed operands, and the four
// orderings always reduce both sides to primitives, left side first.
Result<bool> compare(Activation& a, CompareKind kind, Value x, Value y) {
    const ConvertContext conv = a.convert();
    switch (kind) {
        case CompareKind::StrictEquals: return strict_eq(x, y);
        case CompareKind::Equals: {
            // Comes before the object test because an XML value on either side has its own
            // equality and must not be reduced to a primitive.
            if (is_xml_or_list(x) || is_xml_or_list(y)) return xml_equals(a.m, x, y);
            // Objects against primitives compare by their primitive values.
            if (x.is_object() != y.is_object() && !x.is_nullish() && !y.is_nullish()) {
                auto px = PENNON_TRY(to_primitive(a.m, x, false));
                auto py = PENNON_TRY(to_primitive(a.m, y, false));
                return abstract_eq(px, py, conv);
            }
            return abstract_eq(x, y, conv);
        }
        default: break;
    }
    auto px = PENNON_TRY(to_primitive(a.m, x, false));
    auto py = PENNON_TRY(to_primitive(a.m, y, false));
    std::optional<bool> r;
    switch (kind) {
        case CompareKind::LessThan: r = abstract_lt(px, py, conv); return r.value_or(false);
        case CompareKind::GreaterThan: r = abstract_lt(py, px, conv); return r.value_or(false);
        // x <= y is computed as not (y < x). abstract_lt gives no answer when the operands cannot
        // be ordered, as with NaN, and that must stay false instead of being negated to true.
        case CompareKind::LessEquals: r = abstract_lt(py, px, conv); return r ? !*r : false;
        case CompareKind::GreaterEquals: r = abstract_lt(px, py, conv); return r ? !*r : false;
        default: return false;
    }
}

Value type_of(Activation& a, Value v) {
    const auto& c = a.cx().strings.common();
    switch (v.kind()) {
        case Value::Kind::Undefined: return Value::string(c.str_undefined);
        // Null reports the same name as a plain object; undefined has its own.
        case Value::Kind::Null: return Value::string(c.str_object);
        case Value::Kind::Bool: return Value::string(c.str_boolean);
        case Value::Kind::Number:
        case Value::Kind::Integer: return Value::string(c.str_number);
        case Value::Kind::String: return Value::string(c.str_string);
        case Value::Kind::Object: break;
    }
    const Object o = v.as_object();
    if (o.kind == ObjectKind::FunctionObject) return Value::string(c.str_function);
    // XML nodes and XML lists share one name.
    if (o.kind == ObjectKind::XmlObject || o.kind == ObjectKind::XmlListObject) return Value::string(c.str_xml);
    return Value::string(c.str_object);
}

// Loads replace the address on top of the stack with the value read; stores take the value below
// the address and pop both. A failed conversion or range check leaves sp and the memory unchanged.
Status domain_memory(Activation& a, Value*& sp, const Op& op) {
    size_t width = 0;
    bool store = false;
    switch (op.code) {
        case OpCode::Li8: width = 1; break;
        case OpCode::Li16: width = 2; break;
        case OpCode::Li32:
        case OpCode::Lf32: width = 4; break;
        case OpCode::Lf64: width = 8; break;
        case OpCode::Si8: width = 1, store = true; break;
        case OpCode::Si16: width = 2, store = true; break;
        case OpCode::Si32:
        case OpCode::Sf32: width = 4, store = true; break;
        case OpCode::Sf64: width = 8, store = true; break;
        default: return fail(corrupt_error());
    }
    // The value converts before the range is checked.
    double number = 0;
    int32_t bits = 0;
    if (store) {
        if (op.code == OpCode::Sf32 || op.code == OpCode::Sf64) {
            auto v = PENNON_TRY(to_num(a, sp[-2]));
            number = v;
        } else {
            auto v = PENNON_TRY(to_i32(a, sp[-2]));
            bits = v;
        }
    }
    auto addr = PENNON_TRY(to_i32(a, sp[-1]));
    const Domain d = a.outer.domain;
    // In 64 bits: an address near 2^31 plus the width must not wrap.
    const int64_t at = addr;
    // The last byte touched must lie inside the memory. With 1024 bytes and a width of 4, address
    // 1020 passes since 1020 + 4 is not above 1024, and 1021 fails. A negative address is refused
    // before it can turn into a huge size_t.
    if (!d || at < 0 || at + static_cast<int64_t>(width) > static_cast<int64_t>(domain_memory(d).size()))
        return fail(Error::make(ErrorClass::RangeError, 1506, {}));
    const size_t i = static_cast<size_t>(at);
    if (store) {
        uint8_t* p = domain_memory_mut(a.cx().mc(), d).data() + i;
        uint64_t raw = 0;
        if (op.code == OpCode::Sf32) {
            const float f = static_cast<float>(number);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            raw = u;
        } else if (op.code == OpCode::Sf64) {
            std::memcpy(&raw, &number, 8);
        } else {
            raw = static_cast<uint32_t>(bits);
        }
        // Only the low bytes are written, so Si8 of 300 (0x12C) stores 0x2C, which is 44. Shifting
        // instead of copying the integer keeps the byte order independent of the host.
        for (size_t k = 0; k < width; ++k) p[k] = static_cast<uint8_t>(raw >> (8 * k));  // little-endian
        sp -= 2;
        return {};
    }
    const uint8_t* p = domain_memory(d).data() + i;
    uint64_t raw = 0;
    for (size_t k = 0; k < width; ++k) raw |= uint64_t{p[k]} << (8 * k);
    switch (op.code) {
        case OpCode::Li8:
        // Bytes and 16-bit units load zero-extended: a stored 0xFF reads as 255, and it takes a
        // Sxi8 afterwards to make it -1.
        case OpCode::Li16: sp[-1] = Value::integer(static_cast<int32_t>(raw)); break;
        case OpCode::Li32: sp[-1] = Value::integer(static_cast<int32_t>(static_cast<uint32_t>(raw))); break;
        case OpCode::Lf32: {
            const uint32_t u = static_cast<uint32_t>(raw);
            float f;
            std::memcpy(&f, &u, 4);
            sp[-1] = Value::number(f);
            break;
        }
        default: {
            double f;
            std::memcpy(&f, &raw, 8);
            sp[-1] = Value::number(f);
        }
    }
    return {};
}

// Picks the result of a function that returns without a value, from its return type. No class at
// all gives undefined, and a class that is not a builtin type gives null.
Value return_void_value(const ClassData* cls) {
    if (!cls || !cls->builtin_type) return cls ? Value::null() : Value::undefined();
    switch (*cls->builtin_type) {
        case BuiltinType::Void: return Value::undefined();
        case BuiltinType::Int:
        case BuiltinType::Uint:
        case BuiltinType::Number: return Value::integer(0);
        case BuiltinType::Boolean: return Value::boolean(false);
        default: return Value::null();
    }
}

}  // namespace pennon_core::avm2::ops
