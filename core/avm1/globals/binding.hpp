#pragma once
// A class's natives as one table: every member's name, kind, attribute bits
// and function, and the ASnative index it answers to. The environment puts
// the members on the class's objects in table order (the order scripts
// enumerate); ASnative and ASSetNative find natives by class and index.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm1/function.hpp"

namespace pennon_core::avm1::globals {

enum class MemberKind : uint8_t {
    Method,
    // A getter and the setter of the same name right after it make one
    // property; a getter alone makes a read-only property.
    Getter,
    Setter,
    Constant,  // a Number, a Boolean or a String, as `literal` says
    // Reached only as ASnative(class, index): put on no object.
    Native,
    // The same function object as the earlier method named by `text`.
    Alias,
};

inline constexpr int32_t kNoIndex = -1;

struct Member {
    std::string_view name;
    MemberKind kind = MemberKind::Method;
    uint16_t attributes = 0;
    NativeFunction native = nullptr;
    double constant = 0;
    int32_t index = kNoIndex;  // within the class's ASnative table
    // A method that has a prototype object of its own, as some of Flash's do.
    bool own_prototype = false;
    enum class Literal : uint8_t { Number, Boolean, String } literal = Literal::Number;
    const char* text = nullptr;
    // A method without Function.prototype as its __proto__, as ASnative is.
    bool bare = false;
};

constexpr Member method(std::string_view name, NativeFunction f, uint16_t attributes, int32_t index = kNoIndex) {
    return Member{name, MemberKind::Method, attributes, f, 0, index};
}
constexpr Member method_with_prototype(std::string_view name, NativeFunction f, uint16_t attributes) {
    return Member{name, MemberKind::Method, attributes, f, 0, kNoIndex, true};
}
constexpr Member bare_method(std::string_view name, NativeFunction f, uint16_t attributes) {
    return Member{name, MemberKind::Method, attributes, f, 0, kNoIndex, false, Member::Literal::Number, nullptr, true};
}
constexpr Member getter(std::string_view name, NativeFunction f, uint16_t attributes, int32_t index = kNoIndex) {
    return Member{name, MemberKind::Getter, attributes, f, 0, index};
}
constexpr Member setter(std::string_view name, NativeFunction f, int32_t index = kNoIndex) {
    return Member{name, MemberKind::Setter, 0, f, 0, index};
}
constexpr Member constant(std::string_view name, double v, uint16_t attributes) {
    return Member{name, MemberKind::Constant, attributes, nullptr, v, kNoIndex};
}
constexpr Member constant_text(std::string_view name, const char* text, uint16_t attributes) {
    return Member{name, MemberKind::Constant, attributes, nullptr, 0, kNoIndex, false, Member::Literal::String, text};
}
constexpr Member constant_bool(std::string_view name, bool v, uint16_t attributes) {
    return Member{name,  MemberKind::Constant,    attributes, nullptr, v ? 1.0 : 0.0, kNoIndex,
                  false, Member::Literal::Boolean};
}
constexpr Member alias(std::string_view name, const char* of, uint16_t attributes) {
    return Member{name, MemberKind::Alias, attributes, nullptr, 0, kNoIndex, false, Member::Literal::Number, of};
}
constexpr Member native_only(std::string_view name, NativeFunction f, int32_t index) {
    return Member{name, MemberKind::Native, 0, f, 0, index};
}

// Where a class's static members go.
enum class Holder : uint8_t { Class, Singleton, Global };

struct ClassBinding {
    // The class (or singleton) as the environment names it.
    std::string_view name;
    // The ASnative class number; kNoIndex for a class without one.
    int32_t native_class = kNoIndex;
    // ASnative(class, i) for an i the table does not hold.
    NativeFunction unknown_index = empty_native;
    // The class function's call and construction bodies; none leaves the
    // environment's default body.
    NativeFunction call = nullptr;
    NativeFunction construct = nullptr;
    std::span<const Member> prototype{};
    std::span<const Member> statics{};
    Holder statics_on = Holder::Class;
    // A table that adds to another class's objects (its members put before
    // that class's own table, in list order): that class's name.
    std::string_view part_of{};
    // Put on a prototype when the first object of the class is made for it
    // (once per live prototype), not when the environment is made.
    std::span<const Member> lazy_prototype{};
    // Put on each object the class makes.
    std::span<const Member> instance{};

    std::string_view holder() const { return part_of.empty() ? name : part_of; }
    // Every table of the class.
    std::array<std::span<const Member>, 4> tables() const { return {prototype, statics, lazy_prototype, instance}; }
};

// Every class bound by a table: the bootstrap's, then the library's.
std::span<const ClassBinding* const> class_bindings();
// Object's and Function's: the environment installs them as it makes
// Object.prototype and Function.prototype, before any other object.
std::span<const ClassBinding* const> bootstrap_bindings();
// Every other class, in the order the environment fills them.
std::span<const ClassBinding* const> library_bindings();

// The binding of an ASnative class number, none when no table has it.
const ClassBinding* binding_of_native_class(int32_t native_class) noexcept;
// The native of ASnative(class, index) for a bound class.
NativeFunction native_at(const ClassBinding& binding, uint16_t index) noexcept;

// What is wrong with the tables: a member without a function, a name twice
// on one object (a getter and its setter count once), a setter without its
// getter before it, an ASnative index or class number twice, a class named
// twice. Empty when they are sound.
std::vector<std::string> binding_faults(std::span<const ClassBinding* const> bindings);

}  // namespace pennon_core::avm1::globals
