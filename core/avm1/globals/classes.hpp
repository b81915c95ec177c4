#pragma once
// The natives of the library classes in this folder, and the step of
// GlobalEnv::create that puts them on the class objects it made.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals {

#define AVM1_NATIVE(name) Result<Value> name(Activation& activation, Object this_obj, std::span<const Value> args)
#define AVM1_TABLE(name) \
    Result<Value> name(Activation& activation, Object this_obj, std::span<const Value> args, uint16_t index)

namespace boolean {
AVM1_NATIVE(function);
AVM1_NATIVE(constructor);
AVM1_NATIVE(value_of);
AVM1_NATIVE(to_string);
}  // namespace boolean

namespace number {
AVM1_NATIVE(function);
AVM1_NATIVE(constructor);
AVM1_NATIVE(value_of);
AVM1_NATIVE(to_string_method);
// The integer text of n in a radix from 2 to 36.
std::string to_string(double n, int radix);
}  // namespace number

namespace array {
// Array.prototype.sort and sortOn.
AVM1_NATIVE(sort);
AVM1_NATIVE(sort_on);
}  // namespace array

// The timer functions.
AVM1_NATIVE(set_interval);
AVM1_NATIVE(set_timeout);
AVM1_NATIVE(clear_interval);

struct ClassTables;

#undef AVM1_NATIVE
#undef AVM1_TABLE

// The body of a class function of the table (empty for classes not here).
FunctionData class_body(std::string_view name);

// What GlobalEnv::create hands over: its class objects, prototypes and
// singletons by name, and the global object.
struct ClassTables {
    pennon_gc::Mutation& mc;
    Object global;
    Object object_proto;
    Object function_proto;
    std::function<Object(const char*)> cls;
    std::function<Object(const char*)> proto;
    std::function<Object(const char*)> singleton;
};

struct ClassBinding;
struct Member;
// Puts a class table's members on the objects of the environment.
void install(const ClassTables& tables, const ClassBinding& binding);
// Puts `members` on `target` in table order; the functions made have
// `function_proto` as prototype, a method's own prototype object inherits
// from `object_proto`.
void put_members(pennon_gc::Mutation& mc, Object object_proto, Object function_proto, Object target,
                 std::span<const Member> members);

// Fills the classes of this folder; gives the native String methods.
std::vector<Object> fill_classes(const ClassTables& tables);

}  // namespace pennon_core::avm1::globals
