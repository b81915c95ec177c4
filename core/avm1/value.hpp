#pragma once
// The one value type of the AVM1 machine: 16 bytes, a kind and a payload.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/common/avm_string.hpp"
#include "gc/gc.hpp"

namespace swf::types {
enum class BlendMode : std::uint8_t;
}

namespace pennon_core::avm1 {

class Activation;
struct DeferredLocals;
using pennon_common::avm_string::AvmString;
using pennon_wstr::WStr;
using swf::types::BlendMode;

// A clip named by its target path, resolved when used. The display side
// fills in resolution; this layer keeps the path text.
struct MovieClipReferenceData {
    AvmString path;
    // The clip's script object when the reference was made (may be stale).
    Object cached;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(path);
        cached.trace(t);
    }
};

class MovieClipReference {
public:
    MovieClipReference() noexcept = default;
    explicit MovieClipReference(pennon_gc::Gc<MovieClipReferenceData> d) noexcept : data_(d) {}
    static MovieClipReference make(pennon_gc::Mutation& mc, AvmString path, Object cached = {});
    AvmString path() const noexcept { return data_->path; }
    Object cached() const noexcept { return data_->cached; }
    pennon_gc::Gc<MovieClipReferenceData> data() const noexcept { return data_; }
    void trace(pennon_gc::Tracer& t) const { t.visit(data_); }

private:
    pennon_gc::Gc<MovieClipReferenceData> data_;
};

class Value {
public:
    enum class Kind : uint8_t { Undefined, Null, Bool, Number, String, Object, MovieClip };

    Value() noexcept : tag_(0) { p_.n = 0; }
    static Value undefined() noexcept { return Value(); }
    static Value null() noexcept { return Value(Kind::Null); }
    static Value boolean(bool b) noexcept {
        Value v(Kind::Bool);
        v.p_.w = b ? 1 : 0;
        return v;
    }
    static Value number(double n) noexcept {
        Value v(Kind::Number);
        v.p_.n = n;
        return v;
    }
    static Value string(AvmString s) noexcept {
        Value v(Kind::String);
        v.p_.s = s.repr();
        return v;
    }
    static Value object(Object o) noexcept {
        Value v(Kind::Object);
        v.p_.o = o.ptr();
        return v;
    }
    static Value movie_clip(MovieClipReference r) noexcept {
        Value v(Kind::MovieClip);
        v.p_.m = r.data();
        return v;
    }

    // A call's `arguments` not made yet, over the call's frame: only a
    // register of that call holds it (every read of the register but
    // `.length` and `[i]` makes the object first). Its kind's byte reads as
    // Undefined, so that no check of a kind takes it for anything else.
    static Value waiting_arguments(DeferredLocals* frame) noexcept {
        Value v;
        v.tag_ = kWaitingArguments;
        v.p_.frame = frame;
        return v;
    }
    bool is_waiting_arguments() const noexcept { return tag_ == kWaitingArguments; }
    // A call's preloaded `super` not made yet, likewise: a read of its
    // register makes it, but super(...) finds the constructor from the frame.
    static Value waiting_super(DeferredLocals* frame) noexcept {
        Value v;
        v.tag_ = kWaitingSuper;
        v.p_.frame = frame;
        return v;
    }
    bool is_waiting_super() const noexcept { return tag_ == kWaitingSuper; }
    // Either of the two.
    bool is_waiting() const noexcept { return tag_ >= kWaitingArguments; }
    DeferredLocals* waiting_frame() const noexcept { return p_.frame; }

    Kind kind() const noexcept { return static_cast<Kind>(static_cast<uint8_t>(tag_)); }
    bool is_undefined() const noexcept { return kind() == Kind::Undefined; }
    bool is_null() const noexcept { return kind() == Kind::Null; }
    bool is_nullish() const noexcept { return kind() <= Kind::Null; }
    bool is_bool() const noexcept { return kind() == Kind::Bool; }
    bool is_number() const noexcept { return kind() == Kind::Number; }
    bool is_string() const noexcept { return kind() == Kind::String; }
    bool is_object() const noexcept { return kind() == Kind::Object; }
    bool is_movie_clip() const noexcept { return kind() == Kind::MovieClip; }
    bool is_primitive() const noexcept { return kind() <= Kind::String; }

    // Payloads; only for the matching kind.
    bool get_bool() const noexcept { return p_.b; }
    double get_number() const noexcept { return p_.n; }
    AvmString get_string() const noexcept { return AvmString(p_.s); }
    Object get_object() const noexcept { return Object(p_.o); }
    MovieClipReference get_movie_clip() const noexcept { return MovieClipReference(p_.m); }

    // --- conversions; the activation's SWF version governs each rule ---
    Result<double> coerce_to_f64(Activation& activation) const;
    Result<int32_t> coerce_to_i32(Activation& activation) const;
    Result<uint32_t> coerce_to_u32(Activation& activation) const;
    Result<AvmString> coerce_to_string(Activation& activation) const;
    bool as_bool(uint8_t swf_version) const noexcept;
    Result<Value> to_primitive(Activation& activation) const;
    Result<std::optional<Object>> coerce_to_object(Activation& activation) const;
    Result<Object> coerce_to_object_or_bare(Activation& activation) const;
    // The object of an Object value or of a resolved clip; never boxes.
    std::optional<Object> as_object(Activation& activation) const;
    // Clip references read as undefined under SWF 4 variable rules.
    Value as_swf4_variable() const noexcept;
    Result<bool> abstract_eq(const Value& other, Activation& activation) const;
    // Bool, or Undefined when the numbers are unordered.
    Result<Value> abstract_lt(const Value& other, Activation& activation) const;
    Result<bool> instance_of(const Value& constructor, Activation& activation) const;
    std::optional<BlendMode> as_blend_mode() const noexcept;
    // The typeof name, a common string.
    AvmString type_name(Activation& activation) const;

    // Structural equality: same kind and same stored data, NaN equal to NaN.
    friend bool operator==(const Value& a, const Value& b) noexcept;

    void trace(pennon_gc::Tracer& t) const {
        switch (kind()) {
            case Kind::String: t.visit(p_.s); break;
            case Kind::Object: t.visit(p_.o); break;
            case Kind::MovieClip: t.visit(p_.m); break;
            default: break;
        }
    }

    // "Undefined", "Number(1.5)", "String(abc)", "Object(0x...)".
    std::string debug() const;

private:
    explicit Value(Kind k) noexcept : tag_(static_cast<uint64_t>(k)) { p_.n = 0; }
    static constexpr uint64_t kWaitingArguments = 0x100;
    static constexpr uint64_t kWaitingSuper = 0x200;
    // The kind in a whole word: a value is written and read as two whole
    // words (a byte written and read back within a word stalls the load).
    uint64_t tag_;
    union Payload {
        Payload() noexcept : n(0) {}
        bool b;
        uint64_t w;  // a boolean written as a whole word
        double n;
        pennon_gc::Gc<pennon_common::avm_string::AvmStringRepr> s;
        pennon_gc::Gc<ObjectData> o;
        pennon_gc::Gc<MovieClipReferenceData> m;
        DeferredLocals* frame;
    } p_;
};

static_assert(sizeof(Value) == 16);

// Number to text as Flash writes it (15 significant digits).
AvmString f64_to_string(Activation& activation, double n);
// The same text without interning the common results, for tests and logs.
std::string f64_to_text(double n);
// The digits of an integer in the 32-bit range (its text), written into out;
// 0 for any other number.
size_t int32_digits(double n, char (&out)[12]) noexcept;
// Text to number for a SWF version (hexadecimal and octal from 6).
double string_to_f64(WStr s, uint8_t swf_version) noexcept;
// The decimal parser: strict (nothing may follow) or lenient.
double parse_float_impl(WStr s, bool strict) noexcept;
// Removes one leading sign from the view; true when it was '-'.
bool parse_sign(WStr& s) noexcept;
// n shifted by k decimal places, by powers taken from the lowest bit of |k|.
double decimal_shift(double n, int32_t k) noexcept;

// Typed access to the arguments of a native method.
class ParametersExt {
public:
    explicit ParametersExt(std::span<const Value> args) noexcept : args_(args) {}
    bool get_bool(Activation& activation, size_t i) const;
    Result<int32_t> get_i32(Activation& activation, size_t i) const;
    Result<uint32_t> get_u32(Activation& activation, size_t i) const;
    Result<std::optional<int32_t>> try_get_i32(Activation& activation, size_t i) const;
    Result<std::optional<uint32_t>> try_get_u32(Activation& activation, size_t i) const;
    Result<std::optional<uint8_t>> try_get_u8(Activation& activation, size_t i) const;

private:
    std::span<const Value> args_;
};

// ToInt32/ToUint32 of a number.
int32_t f64_to_i32(double n) noexcept;
uint32_t f64_to_u32(double n) noexcept;

}  // namespace pennon_core::avm1
