// Every native method the builtin library declares is bound exactly once in
// the player's tables, every class hook at its level, and the binding names
// each fault of the build.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/native_binding.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/natives.hpp"

namespace pennon_avm2_flash::natives_bound_test {
namespace {

namespace natives = pennon_core::avm2::natives;
using pennon_core::avm2::ClassBindings;
using pennon_core::avm2::ClassHookBinding;
using pennon_core::avm2::InstanceAllocator;
using pennon_core::avm2::NativeBinding;
using pennon_core::avm2::NativeMethod;
using pennon_core::avm2::NativeTables;

// Walks from the library's declarations to the tables, so a native that is declared but has no
// function fails under its own name.
TEST(BuiltinNatives, EveryNativeMethodHasAHostFunction) {
    // Binding over the machine's tables is done here for its error text, which lists what is
    // wrong; the loop below then reads the shared player tables.
    const auto bound = bind_player_natives(pennon_core::avm2::machine_native_tables());
    ASSERT_TRUE(bound) << bound.error().text();
    const auto& tables = flash_native_tables();
    for (const auto& m : pennon_core::avm2::builtin::native_methods()) {
        // The index is checked before it is used, as the two lines after it read the table
        // unchecked.
        ASSERT_LT(m.method_index, tables.methods.size()) << m.name;
        EXPECT_TRUE(tables.methods[m.method_index].declared) << m.name;
        EXPECT_TRUE(tables.methods[m.method_index].host) << m.name;
    }
}

TEST(BuiltinNatives, BindingFaultsAreNamed) {
    // A binding holds the address of a NativeMethod, not the function itself. The address of this
    // one is not null while the function it leads to is, and that is the fault null_host is made
    // for.
    const NativeMethod none = nullptr;
    const NativeBinding not_native[] = {{0, &natives::flash_display_Sprite::startDrag}};
    // Takes the method index of Sprite's first real binding, so the index is a native one and the
    // missing function is the only fault.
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
        // Each case binds into tables of its own, so what one faulty list leaves in them cannot
        // reach the next case.
        auto t = pennon_core::avm2::machine_native_tables();
        const auto bound = pennon_core::avm2::bind_natives(t, c.classes);
        ASSERT_FALSE(bound) << c.want;
        // Only the start is compared, because the text may go on with further faults: giving
        // Sprite's list twice repeats each of its bindings, and the expected line names just the
        // first.
        EXPECT_EQ(bound.error().text().substr(0, c.want.size()), c.want);
    }
    // The machine alone leaves the player's natives unbound, each named.
    const auto all = pennon_core::avm2::check_every_native_bound(pennon_core::avm2::machine_native_tables());
    ASSERT_FALSE(all);
    EXPECT_NE(all.error().text().find("flash.display::Sprite/startDrag has no host function\n"), std::string::npos);
}

// Each level's tables hold the hooks that level binds, over the levels
// before it: the player's ByteArray allocator replaces the machine's.
TEST(BuiltinNatives, EveryClassHookIsBoundAtItsLevel) {
    const struct {
        std::span<const ClassHookBinding> hooks;
        const NativeTables& tables;
    } levels[] = {
        {natives::kBuiltinClassHooks, pennon_core::avm2::builtin_native_tables()},
        {natives::kMachineClassHooks, pennon_core::avm2::machine_native_tables()},
        {natives::kPlayerClassHooks, flash_native_tables()},
    };
    for (const auto& level : levels) {
        for (const ClassHookBinding& h : level.hooks) {
            const auto& e = level.tables.classes.at(h.class_index);
            // A null pointer in a hook means this level does not give that kind, so there is
            // nothing to compare. A given one points to the function pointer, hence the
            // dereference.
            if (h.allocator) {
                EXPECT_EQ(e.allocator, *h.allocator) << h.class_index;
            }
            if (h.call_handler) {
                EXPECT_EQ(e.call_handler, *h.call_handler) << h.class_index;
            }
            if (h.custom_constructor) {
                EXPECT_EQ(e.custom_constructor, *h.custom_constructor) << h.class_index;
            }
        }
    }
    const uint32_t byte_array = pennon_core::avm2::builtin::class_index::flash_utils_ByteArray;
    EXPECT_EQ(flash_native_tables().classes[byte_array].allocator, natives::flash_utils_ByteArray::player_allocator);
    // The player's allocator must not show up here: the machine's tables keep their own after the
    // player's have been built over them.
    EXPECT_NE(pennon_core::avm2::machine_native_tables().classes[byte_array].allocator,
              natives::flash_utils_ByteArray::player_allocator);
    // A later level keeps the hooks it does not give: Array's allocator.
    const uint32_t array = pennon_core::avm2::builtin::class_index::Array;
    EXPECT_EQ(flash_native_tables().classes[array].allocator, natives::Array::allocator);
    EXPECT_EQ(flash_native_tables().classes[array].call_handler, natives::Array::call_handler);
}

TEST(BuiltinNatives, ClassHookFaultsAreNamed) {
    // The same distinction as for methods: nullptr in a ClassHookBinding leaves the hook out,
    // while the address of this null allocator gives a hook that leads to no function.
    const InstanceAllocator none = nullptr;
    const uint32_t sprite = pennon_core::avm2::builtin::class_index::flash_display_Sprite;
    const ClassHookBinding hook{sprite, &natives::flash_display_Sprite::allocator, nullptr, nullptr};
    // Class indices run from 0 to kClassCount - 1, so kClassCount is the first one that has to be
    // refused.
    const ClassHookBinding past[] = {{pennon_core::avm2::builtin::kClassCount, hook.allocator, nullptr, nullptr}};
    // Giving the same function both times is still a fault within one list, although a later level
    // may replace the hook of an earlier one.
    const ClassHookBinding twice[] = {hook, hook};
    const ClassHookBinding null_hook[] = {{sprite, &none, nullptr, nullptr}};
    const struct {
        std::span<const ClassHookBinding> hooks;
        std::string want;
    } cases[] = {
        {past, fmt::format("class {} is past the library\n", pennon_core::avm2::builtin::kClassCount)},
        {twice, "flash.display::Sprite's allocator is bound twice\n"},
        {null_hook, "flash.display::Sprite's allocator is bound to no function\n"},
    };
    for (const auto& c : cases) {
        auto t = pennon_core::avm2::machine_native_tables();
        const auto bound = pennon_core::avm2::bind_class_hooks(t, c.hooks);
        ASSERT_FALSE(bound) << c.want;
        // Unlike the method faults above, the whole text is compared, so each list must yield its
        // one fault and no other.
        EXPECT_EQ(bound.error().text(), c.want);
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::natives_bound_test
