#pragma once
// An arena with the builtin library loaded through the bootstrap, and the
// machine's own error texts.
#include <gtest/gtest.h>

#include "arena_fixture.hpp"
#include "core/avm2/builtin_bootstrap.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/error_messages.hpp"

namespace avm2_test {

struct BuiltinTest : ArenaTest {
    BuiltinTest() { pennon_core::avm2::set_error_message_table(&pennon_core::avm2::error_message_text); }

    // f(context, load): a fresh machine with the library loaded.
    template <class F>
    void run(F&& f) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            pennon_common::avm_string::StringContext strings(mc, root.interner);
            pennon_core::avm2::Context cx{strings};
            const pennon_core::avm2::BuiltinLoad load = pennon_core::avm2::load_builtin_library(cx);
            f(cx, load);
        });
    }
};

}  // namespace avm2_test
