// Every native method the builtin library declares has a host function in
// the player's tables: a movie calling an unbound one fails at the call.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/flash/native_registry.hpp"

namespace pennon_avm2_flash::natives_bound_test {
namespace {

TEST(BuiltinNatives, EveryNativeMethodHasAHostFunction) {
    const auto& tables = flash_native_tables();
    std::string unbound;
    std::size_t count = 0;
    for (const auto& m : pennon_core::avm2::builtin::native_methods()) {
        ASSERT_LT(m.method_index, tables.methods.size()) << m.name;
        const auto& entry = tables.methods[m.method_index];
        EXPECT_TRUE(entry.declared) << m.name;
        if (entry.host) continue;
        unbound += "\n  " + std::string(m.name);
        ++count;
    }
    EXPECT_EQ(count, 0u) << "native methods without a host function:" << unbound;
}

}  // namespace
}  // namespace pennon_avm2_flash::natives_bound_test
