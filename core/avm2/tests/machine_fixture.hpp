/*
 * Gives a test an AVM2 machine that lives for one arena mutation. The fixture installs a table of
 * error texts; run() then builds the string context, the context and the core classes, and passes
 * them to the test body as a Machine. The body may use that Machine only during the call, because
 * its context is a local of the mutation callback. Inside it, unit() turns a built ABC file into a
 * translation unit in the stage domain, and error_text() flattens a result into one string.
 */
#pragma once
// An arena with the script strings, the core classes, a stage domain and the
// error texts the tests read.
#include <gtest/gtest.h>

#include <string>

#include "abc_builder.hpp"
#include "arena_fixture.hpp"
#include "core/avm2/error.hpp"
#include "wstr/format.hpp"

namespace avm2_test {

// The texts of the errors that loading raises.
inline std::optional<std::string_view> test_messages(uint32_t code) {
    // Codes 1069 and 1081 share one text, so only the number in the message tells them apart.
    switch (code) {
        case 1014: return "Class %1 could not be found.";
        case 1027: return "Method_info %1 exceeds method_count=%2.";
        case 1032: return "Cpool index %1 is out of range %2.";
        case 1033: return "Cpool entry %1 is wrong type.";
        case 1034: return "Type Coercion failed: cannot convert %1 to %2.";
        case 1037: return "Cannot assign to a method %1 on %2.";
        case 1056: return "Cannot create property %1 on %2.";
        case 1074: return "Illegal write to read-only property %1 on %2.";
        case 1077: return "Illegal read of write-only property %1 on %2.";
        case 1081: return "Property %1 not found on %2 and there is no default value.";
        case 1053: return "Illegal override of %1 in %2.";
        case 1059: return "ClassInfo-%1 is referenced before definition.";
        case 1060: return "ClassInfo %1 exceeds class_count=%2.";
        case 1069: return "Property %1 not found on %2 and there is no default value.";
        case 1079: return "Native methods are not allowed in loaded code.";
        case 1080: return "Illegal value for namespace.";
        case 1103: return "Class %1 cannot extend final base class.";
        case 1107: return "The ABC data is corrupt, attempt to read out of bounds.";
        case 1110: return "%1 cannot extend %2.";
        case 1111: return "%1 cannot implement %2.";
        default: return std::nullopt;
    }
}

struct Machine {
    pennon_core::avm2::Context& cx;
    pennon_core::avm2::Domain stage;
    pennon_gc::Mutation& mc() { return cx.mc(); }
    // A movie's unit in the stage domain.
    pennon_core::avm2::TranslationUnit unit(const AbcBuilder& b) {
        return pennon_core::avm2::unit_from_abc(mc(), b.file(), stage, std::nullopt, false);
    }
};

struct MachineTest : ArenaTest {
    // A derived fixture's constructor runs after this one, so a table it installs replaces this
    // one.
    MachineTest() { pennon_core::avm2::set_error_message_table(&test_messages); }

    template <class F>
    void run(F&& f) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            pennon_common::avm_string::StringContext strings(mc, root.interner);
            pennon_core::avm2::Context cx{strings};
            // The core classes are made from the same cx that the Machine refers to, so cx has to
            // be built first.
            Machine m{cx, make_core_classes(cx)};
            f(m);
        });
    }
};

// "VerifyError: Error #1107: ..." or the host text, for comparisons.
template <class T>
std::string error_text(const pennon_core::avm2::Result<T>& r) {
    // Success gives "ok" whatever the value is; the value needs a check of its own.
    if (r) return "ok";
    return r.error().text();
}

}  // namespace avm2_test
