#pragma once
// The one value type of the AS3 machine: 16 bytes, a kind and a payload. `Number`
// and `Integer` are both numbers to scripts; `Integer` holds int results.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/avm2/object.hpp"
#include "core/common/avm_string.hpp"

namespace pennon_common::avm_string {
class StringContext;
}

namespace pennon_core::avm2 {

using pennon_common::avm_string::AvmString;
using pennon_common::avm_string::StringContext;

class Value {
public:
    enum class Kind : uint8_t { Undefined, Null, Bool, Number, Integer, String, Object };

    Value() noexcept = default;
    static Value undefined() noexcept { return Value(); }
    static Value null() noexcept { return Value(Kind::Null, 0); }
    static Value boolean(bool b) noexcept { return Value(Kind::Bool, b ? 1 : 0); }
    static Value number(double n) noexcept {
        Value v;
        v.p_.n = n;
        v.tag_ = static_cast<uint64_t>(Kind::Number);
        return v;
    }
    static Value integer(int32_t i) noexcept { return Value(Kind::Integer, static_cast<uint32_t>(i)); }
    static Value string(AvmString s) noexcept {
        Value v;
        v.p_.s = s;
        v.tag_ = static_cast<uint64_t>(Kind::String);
        return v;
    }

    // Carries the object's kind, so reading it needs no load.
    static Value object(Object o) noexcept {
        Value v;
        v.p_.o = o.ptr;
        v.tag_ = static_cast<uint64_t>(Kind::Object) | (uint64_t{static_cast<uint8_t>(o.kind)} << 8);
        return v;
    }

    Kind kind() const noexcept { return static_cast<Kind>(static_cast<uint8_t>(tag_)); }
    bool is_undefined() const noexcept { return kind() == Kind::Undefined; }
    bool is_null() const noexcept { return kind() == Kind::Null; }
    bool is_nullish() const noexcept { return kind() <= Kind::Null; }
    bool is_numeric() const noexcept { return kind() == Kind::Number || kind() == Kind::Integer; }
    bool is_string() const noexcept { return kind() == Kind::String; }
    bool is_object() const noexcept { return kind() == Kind::Object; }

    // Payloads; only for the matching kind.
    bool as_bool() const noexcept { return p_.b; }
    double as_number() const noexcept { return p_.n; }
    int32_t as_integer() const noexcept { return p_.i; }
    AvmString as_string() const noexcept { return p_.s; }
    Object as_object() const noexcept { return Object{static_cast<ObjectKind>(static_cast<uint8_t>(tag_ >> 8)), p_.o}; }
    // A numeric kind's value as a double.
    double numeric() const noexcept { return kind() == Kind::Integer ? p_.i : p_.n; }

    void trace(pennon_gc::Tracer& t) const {
        if (kind() == Kind::String) p_.s.trace(t);
        if (kind() == Kind::Object) t.visit(p_.o);
    }

    // Bool(true), Number(1.5), Integer(7), String("a\"b"), Undefined, Null;
    // `pretty` puts the payload on its own indented line.
    std::string debug(bool pretty = false) const;

private:
    // Both words are always written whole: a narrower store read back by a
    // whole-word load (a value's copy) would stall the load.
    Value(Kind k, uint64_t bits) noexcept : tag_(static_cast<uint64_t>(k)) { p_.bits = bits; }
    union Payload {
        uint64_t bits;
        bool b;
        int32_t i;
        double n;
        AvmString s;
        pennon_gc::Gc<ScriptObjectData> o;
        Payload() noexcept : bits(0) {}
    } p_;
    // The kind in the low byte, an object's kind in the next.
    uint64_t tag_ = 0;
};

static_assert(sizeof(Value) == 16);

// A copy made a word at a time. Values are written a word at a time, and a
// 16-byte load of one just written so cannot take its bytes from the two
// stores: it waits for them (a call's result read back, most often).
[[gnu::always_inline]] inline Value word_copy(const Value& v) noexcept {
    uint64_t w[2];
    std::memcpy(w, &v, sizeof w);
#if defined(__GNUC__)
    // Held in two registers, so the compiler makes no one vector move of it.
    asm("" : "+r"(w[0]), "+r"(w[1]));
#endif
    Value out;
    std::memcpy(&out, w, sizeof w);
    return out;
}

// What conversions need of the running machine until calls exist: the
// strings and the version of the root movie.
struct ConvertContext {
    StringContext& strings;
    uint8_t swf_version;
};

// --- conversions ---

bool coerce_to_boolean(Value v) noexcept;

double coerce_to_number_slow(Value v, const ConvertContext& cx) noexcept;
inline double coerce_to_number(Value v, const ConvertContext& cx) noexcept {
    if (v.kind() == Value::Kind::Number) return v.as_number();
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    return coerce_to_number_slow(v, cx);
}

// ToInt32 and ToUint32 of a double.
int32_t f64_to_i32(double d) noexcept;
uint32_t f64_to_u32(double d) noexcept;

int32_t coerce_to_i32_slow(Value v, const ConvertContext& cx) noexcept;
inline int32_t coerce_to_i32(Value v, const ConvertContext& cx) noexcept {
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    if (v.kind() == Value::Kind::Number) return f64_to_i32(v.as_number());
    return coerce_to_i32_slow(v, cx);
}

uint32_t coerce_to_u32_slow(Value v, const ConvertContext& cx) noexcept;
inline uint32_t coerce_to_u32(Value v, const ConvertContext& cx) noexcept {
    if (v.kind() == Value::Kind::Integer) return static_cast<uint32_t>(v.as_integer());
    if (v.kind() == Value::Kind::Number) return f64_to_u32(v.as_number());
    return coerce_to_u32_slow(v, cx);
}

AvmString coerce_to_string(Value v, const ConvertContext& cx);
// The text of a double (new string unless a fixed word).
AvmString number_to_string(double n, StringContext& strings);

// --- comparisons ---

bool strict_eq(Value a, Value b) noexcept;
bool abstract_eq(Value a, Value b, const ConvertContext& cx) noexcept;
// Absent when a NaN took part.
std::optional<bool> abstract_lt(Value a, Value b, const ConvertContext& cx) noexcept;

}  // namespace pennon_core::avm2
