#pragma once
// What a global environment is made of, in the order GlobalEnv::create makes
// it: the classes with their super classes, the singletons made between them,
// the packages, and the members of the global object and of the packages,
// System and TextField that are other objects of the environment, nulls, or
// the places of natives. The natives themselves are in the class tables
// (globals/class_bindings.cpp).
#include <cstdint>
#include <span>

namespace pennon_core::avm1::layout {

// A class: its name, its super class (none: Object), whether the class
// object gets its prototype after its constructor, and whether the prototype
// is an array.
struct ClassRow {
    const char* name;
    const char* super;
    bool order;
    bool array_prototype = false;
};
// Every class but Object and Function, which come first.
std::span<const ClassRow> classes();

// A singleton object, made after the class named.
struct SingletonRow {
    const char* after;
    const char* name;
    bool stage = false;
};
std::span<const SingletonRow> singletons();

// The package objects (flash and those it holds).
std::span<const char* const> packages();

// What a member holds: a native, whose class table puts it in the place
// kept for it (in place, so the order stays); a class, a singleton or a
// package (named by `of` when the member's name differs); or null.
enum class Holds : uint8_t { Native, Class, Singleton, Package, Null };
struct Slot {
    const char* name;
    Holds holds;
    uint16_t attributes;
    const char* of = nullptr;
};
// The global object's members, in the order movies enumerate them.
std::span<const Slot> global_members();

// The members of a package, singleton or class that are other objects.
struct MembersOf {
    Holds kind;
    const char* name;
    std::span<const Slot> slots;
};
std::span<const MembersOf> other_members();

}  // namespace pennon_core::avm1::layout
