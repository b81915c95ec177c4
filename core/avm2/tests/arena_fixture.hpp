#pragma once
// An arena with the script strings, for tests that make values.
#include <gtest/gtest.h>

#include "core/avm2/value.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace avm2_test {

using pennon_common::avm_string::AvmStringInterner;

struct Root {
    AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

struct ArenaTest : ::testing::Test {
    pennon_gc::Arena<Root> arena{[](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc)}; }};

    // Runs f with a conversion context of the given SWF version.
    template <class F>
    void with(uint8_t swf_version, F&& f) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            pennon_common::avm_string::StringContext strings(mc, root.interner);
            const pennon_core::avm2::ConvertContext cx{strings, swf_version};
            f(cx);
        });
    }
};

}  // namespace avm2_test
