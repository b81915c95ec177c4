// Every native method the builtin library declares is bound exactly once in
// the player's tables, and the binding names each fault of the build.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/native_binding.hpp"
#include "core/avm2/run/natives.hpp"

namespace pennon_avm2_flash::natives_bound_test {
namespace {

namespace natives = pennon_core::avm2::natives;
using pennon_core::avm2::ClassBindings;
using pennon_core::avm2::NativeBinding;
using pennon_core::avm2::NativeMethod;

TEST(BuiltinNatives, EveryNativeMethodHasAHostFunction) {
    const auto bound = bind_player_natives(pennon_core::avm2::machine_native_tables());
    ASSERT_TRUE(bound) << bound.error().text();
    const auto& tables = flash_native_tables();
    for (const auto& m : pennon_core::avm2::builtin::native_methods()) {
        ASSERT_LT(m.method_index, tables.methods.size()) << m.name;
        EXPECT_TRUE(tables.methods[m.method_index].declared) << m.name;
        EXPECT_TRUE(tables.methods[m.method_index].host) << m.name;
    }
}

TEST(BuiltinNatives, BindingFaultsAreNamed) {
    const NativeMethod none = nullptr;
    const NativeBinding not_native[] = {{0, &natives::flash_display_Sprite::startDrag}};
    const NativeBinding null_host[] = {{natives::flash_display_Sprite::kBindings[0].method_index, &none}};
    const struct {
        ClassBindings classes[2];
        std::string want;
    } cases[] = {
        {{natives::flash_display_Sprite::kBindings, natives::flash_display_Sprite::kBindings},
         "flash.display::Sprite/private::constructChildren is bound twice\n"},
        {{not_native, {}}, "method 0 is bound but not native\n"},
        {{null_host, {}}, "flash.display::Sprite/private::constructChildren is bound to no function\n"},
    };
    for (const auto& c : cases) {
        auto t = pennon_core::avm2::machine_native_tables();
        const auto bound = pennon_core::avm2::bind_natives(t, c.classes);
        ASSERT_FALSE(bound) << c.want;
        EXPECT_EQ(bound.error().text().substr(0, c.want.size()), c.want);
    }
    // The machine alone leaves the player's natives unbound, each named.
    const auto all = pennon_core::avm2::check_every_native_bound(pennon_core::avm2::machine_native_tables());
    ASSERT_FALSE(all);
    EXPECT_NE(all.error().text().find("flash.display::Sprite/startDrag has no host function\n"), std::string::npos);
}

}  // namespace
}  // namespace pennon_avm2_flash::natives_bound_test
