#pragma once
// A fresh arena whose root holds only the script strings' interner, for the
// harness and fuzz targets that set up a machine inside one mutation.
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace avm2_test {

struct StringsRoot {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

// Runs f(mc, strings) in one mutation of a new arena.
template <class F>
void with_strings_arena(F&& f) {
    using pennon_common::avm_string::AvmStringInterner;
    pennon_gc::Arena<StringsRoot> arena(
        [](pennon_gc::Mutation& mc) { return StringsRoot{AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, StringsRoot& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        f(mc, strings);
    });
}

}  // namespace avm2_test
