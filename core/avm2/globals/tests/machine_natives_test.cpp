// The machine's tables bind each native of the classes it implements
// exactly once, to the function its generated declaration names.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/native_binding.hpp"
#include "core/avm2/run/natives.hpp"

namespace machine_natives_test {

namespace {

using namespace pennon_core::avm2;

TEST(MachineNatives, EachIsBoundOnceToItsDeclaredFunction) {
    const NativeTables& tables = machine_native_tables();
    std::size_t bindings = 0;
    for (const ClassBindings& c : machine_natives())
        for (const NativeBinding& b : c) {
            ++bindings;
            ASSERT_LT(b.method_index, tables.methods.size());
            EXPECT_TRUE(tables.methods[b.method_index].declared) << b.method_index;
            EXPECT_EQ(tables.methods[b.method_index].host, *b.host) << b.method_index;
        }
    // Bound again, every binding is a native bound twice, and nothing else.
    NativeTables again = tables;
    const auto twice = bind_natives(again, machine_natives());
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().problems.size(), bindings);
    for (const NativeBindingProblem& p : twice.error().problems)
        EXPECT_EQ(p.kind, NativeBindingProblem::Kind::BoundTwice) << p.method_index;
    // One function may serve several natives: Math's and Number's abs.
    EXPECT_EQ(natives::Math::abs, natives::Number::abs);
}

}  // namespace

}  // namespace machine_natives_test
