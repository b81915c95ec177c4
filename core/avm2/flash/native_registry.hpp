#pragma once
// The player's native tables: the machine's own, with the host functions of
// every class file of this library bound by method index. Each class file
// has one registration function (registrations.hpp), called once when the
// tables are first built; a name the builtin library does not declare
// native stops the program then, never at a call.
#include <cstdint>
#include <string_view>

#include "core/avm2/native_tables.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

class NativeBinder {
public:
    explicit NativeBinder(avm2::NativeTables& tables) noexcept : tables_(tables) {}
    // Binds the native method of this qualified name
    // ("flash.display::DisplayObject/get x", "flash.utils::getTimer").
    NativeBinder& method(std::string_view name, avm2::NativeMethod host);
    // The instance allocator, call handler or custom constructor of a class,
    // by its index in builtin_layout.hpp.
    NativeBinder& allocator(std::uint32_t class_index, avm2::InstanceAllocator allocator);
    NativeBinder& call_handler(std::uint32_t class_index, avm2::NativeCallHandler handler);
    NativeBinder& custom_constructor(std::uint32_t class_index, avm2::NativeCallHandler handler);

private:
    avm2::NativeClassEntry& class_entry(std::uint32_t class_index);
    avm2::NativeTables& tables_;
};

// Built once per process (the tables hold no player's state).
const avm2::NativeTables& flash_native_tables();

}  // namespace pennon_avm2_flash
