// The members of the bootstrap objects as a movie in the player sees them:
// Object and Function with their prototypes, Array with its prototype, and
// the global object, each in every SWF version from 5 to 10. For each object
// the movie lists the names for-in shows, then unhides every member with
// ASSetPropFlags(o, null, 0, 1) and lists each in for-in order with its type,
// whether a function has a prototype and a __proto__, whether the member is
// read-only, and last which members are permanent. The listing is kept in census/globals.txt: the
// environment is built from tables, and the order and attributes a movie
// sees must not move when the tables do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/asnative.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_globals_census_test {

namespace {

// The census of the object the expression gives (each object in a movie of
// its own: unhiding a prototype would show its members through the others).
std::string census_program(const std::string& expression) {
    return "function this_of_call() { return this; }\n"
           "var o = " +
           expression +
           ";\n"
           "var say = trace;\n"
           "var before = '';\n"
           "for (var k in o) before = before + ' ' + k;\n"
           "say('enumerable:' + before);\n"
           "ASSetPropFlags(o, null, 0, 1);\n"
           "for (var k in o) {\n"
           "  var v = o[k];\n"
           "  var t = typeof v;\n"
           "  var info = k + ' ' + t;\n"
           "  if (t == 'function') info = info + ' prototype:' + typeof v.prototype + ' __proto__:' + typeof "
           "v.__proto__;\n"
           "  o[k] = 'probe';\n"
           "  if (o[k] != 'probe') info = info + ' read-only';\n"
           "  else o[k] = v;\n"
           "  say(info);\n"
           "}\n"
           // Last, as deleting may change what the other members show.
           "var permanent = '';\n"
           "for (var k in o) if (!(delete o[k])) permanent = permanent + ' ' + k;\n"
           "say('permanent:' + permanent);\n";
}

std::string run_movie(const std::string& source) { return avm1_harness::traces_of_source(source, 1); }

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A failure when the census is not the kept one; this run's is left beside.
void expect_kept(const std::string& census, const char* file) {
    const auto kept = avm1_twin::tests_dir() / "census" / file;
    if (census == read_file(kept)) return;
    const auto actual = std::filesystem::path(testing::TempDir()) / file;
    std::ofstream(actual, std::ios::binary) << census;
    ADD_FAILURE() << "the census differs from " << kept.string() << "; this run's is in " << actual.string();
}

TEST(Avm1GlobalsCensus, TheBootstrapObjectsKeepTheirMembersOrderAndAttributes) {
    // Expressions that reach each object in every version (Function is
    // hidden before SWF 6).
    const std::pair<const char*, const char*> objects[] = {
        {"Object.prototype", "Object.prototype"},
        {"Function.prototype", "Object.__proto__"},
        {"Array.prototype", "Array.prototype"},
        {"Object", "Object"},
        {"Function", "Object.constructor"},
        {"Array", "Array"},
        // The this of a call without one: _global, which SWF 5 does not name.
        {"_global", "this_of_call.call()"},
    };
    std::string census;
    for (const auto& [name, expression] : objects) {
        const std::string program = avm1_twin::compile(census_program(expression));
        ASSERT_FALSE(program.empty()) << name;
        for (int version = 5; version <= 10; ++version) {
            census += "== " + std::string(name) + ", SWF " + std::to_string(version) + "\n";
            census += run_movie(".version " + std::to_string(version) + "\n" + program);
        }
    }
    expect_kept(census, "globals.txt");
}

using namespace pennon_core::avm1;
namespace g = pennon_core::avm1::globals;

// The natives of Object, Function, Array and the global functions by name,
// so that the census shows which function each member runs.
std::string native_name(NativeFunction f) {
    static const std::pair<NativeFunction, const char*> kNames[] = {
        {g::object::function, "object::function"},
        {g::object::constructor, "object::constructor"},
        {g::object::watch, "object::watch"},
        {g::object::unwatch, "object::unwatch"},
        {g::object::add_property, "object::add_property"},
        {g::object::value_of, "object::value_of"},
        {g::object::to_string, "object::to_string"},
        {g::object::has_own_property, "object::has_own_property"},
        {g::object::is_prototype_of, "object::is_prototype_of"},
        {g::object::is_property_enumerable, "object::is_property_enumerable"},
        {g::object::to_locale_string, "object::to_locale_string"},
        {g::object::register_class, "object::register_class"},
        {g::object::broadcast_message, "object::broadcast_message"},
        {g::object::as_set_prop_flags, "object::as_set_prop_flags"},
        {g::function::function, "function::function"},
        {g::function::constructor, "function::constructor"},
        {g::function::call, "function::call"},
        {g::function::apply, "function::apply"},
        {g::array::array, "array::array"},
        {g::array::constructor, "array::constructor"},
        {g::array::push, "array::push"},
        {g::array::pop, "array::pop"},
        {g::array::concat, "array::concat"},
        {g::array::shift, "array::shift"},
        {g::array::unshift, "array::unshift"},
        {g::array::slice, "array::slice"},
        {g::array::join, "array::join"},
        {g::array::splice, "array::splice"},
        {g::array::to_string, "array::to_string"},
        {g::array::sort, "array::sort"},
        {g::array::reverse, "array::reverse"},
        {g::array::sort_on, "array::sort_on"},
        {g::asnative::asnative, "asnative::asnative"},
        {g::asnative::as_set_native, "asnative::as_set_native"},
        {g::asnative::as_set_native_accessor, "asnative::as_set_native_accessor"},
        {g::escape, "escape"},
        {g::unescape, "unescape"},
        {g::parse_int, "parse_int"},
        {g::parse_float, "parse_float"},
        {g::trace, "trace"},
        {g::is_nan, "is_nan"},
        {g::is_finite, "is_finite"},
        {g::update_after_event, "update_after_event"},
        {g::get_nan, "get_nan"},
        {g::get_infinity, "get_infinity"},
        {g::set_interval, "set_interval"},
        {g::set_timeout, "set_timeout"},
        {g::clear_interval, "clear_interval"},
        {empty_native, "empty"},
    };
    if (!f) return "none";
    for (const auto& [native, name] : kNames)
        if (native == f) return name;
    return "another";
}

bool has_own(Object o, const char* name) {
    return o.ptr()->properties.find(pennon_wstr::WStr::from_latin1(name), true) != PropertyMap<Property>::NONE;
}

std::string function_text(Object f, const GlobalEnv& env) {
    if (!f.is_function()) return "not a function";
    const FunctionData& d = *f.native().function();
    std::string s = d.body_kind == FunctionData::BodyKind::Native ? native_name(d.native) : "not native";
    if (d.constructor) s += " new " + native_name(d.constructor);
    if (has_own(f, "prototype")) s += " with prototype";
    const auto proto = f.ptr()->properties.get(pennon_wstr::WStr::from_latin1("__proto__"), true);
    if (!proto) s += " without __proto__";
    else if (!proto->value.is_object() || proto->value.get_object().ptr() != env.function_proto.ptr())
        s += " __proto__ not Function.prototype";
    return s;
}

std::string value_text(const Value& v, const GlobalEnv& env) {
    if (v.is_object()) {
        const Object o = v.get_object();
        if (o.is_function()) return "function " + function_text(o, env);
        return o.ptr() == env.object_proto.ptr()     ? "Object.prototype"
               : o.ptr() == env.function_proto.ptr() ? "Function.prototype"
                                                     : "object";
    }
    if (v.is_undefined()) return "undefined";
    if (v.is_null()) return "null";
    if (v.is_number()) return fmt::format("number {}", v.get_number());
    if (v.is_bool()) return v.get_bool() ? "true" : "false";
    if (v.is_string()) return fmt::format("string {}", v.get_string());
    return "?";
}

// Each own member of the object in its order: name, attribute bits, and
// what it holds.
std::string members_text(pennon_gc::Mutation& mc, Object o, const GlobalEnv& env) {
    std::string out;
    const auto decimal = [&](uint32_t i) { return AvmString::new_utf8(mc, std::to_string(i)); };
    o.ptr()->properties.for_each(decimal, [&](AvmString name, const Property& p) {
        out += fmt::format("{} {:#x} ", name, p.attributes);
        if (p.is_virtual()) {
            out += "get " + function_text(p.getter, env);
            if (p.setter) out += ", set " + function_text(p.setter, env);
        } else {
            out += value_text(p.value, env);
        }
        out += "\n";
    });
    return out;
}

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

TEST(Avm1GlobalsCensus, TheEnvironmentsObjectsHoldTheirMembersWithTheirBits) {
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    std::string census;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        const GlobalEnv env = GlobalEnv::create(mc, strings);
        auto global = [&](const char* name) {
            return env.global.ptr()->properties.get(pennon_wstr::WStr::from_latin1(name), true)->value.get_object();
        };
        const std::pair<const char*, Object> objects[] = {
            {"Object.prototype", env.object_proto},
            {"Function.prototype", env.function_proto},
            {"Array.prototype", env.array_proto},
            {"Object", env.object_ctor},
            {"Function", global("Function")},
            {"Array", global("Array")},
            {"_global", env.global},
        };
        for (const auto& [name, o] : objects) census += fmt::format("== {}\n", name) + members_text(mc, o, env);
    });
    expect_kept(census, "globals_members.txt");
}

}  // namespace

}  // namespace avm1_globals_census_test
