#include "core/avm2/native_tables.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/native_binding.hpp"
#include "core/avm2/proxy_object.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/vector_object.hpp"

namespace pennon_core::avm2 {

namespace {

constexpr std::string_view kFastCalls[] = {
    "Object$/private::_toString",
    "Class/get prototype",
    "Function/get prototype",
    "Function/set prototype",
    "Number$/abs",
    "Number$/acos",
    "Number$/asin",
    "Number$/atan",
    "Number$/atan2",
    "Number$/ceil",
    "Number$/cos",
    "Number$/exp",
    "Number$/floor",
    "Number$/log",
    "Number$/max",
    "Number$/min",
    "Number$/pow",
    "Number$/random",
    "Number$/round",
    "Number$/sin",
    "Number$/sqrt",
    "Number$/tan",
    "String/get length",
    "String/charAt",
    "String/charCodeAt",
    "String/indexOf",
    "String/lastIndexOf",
    "String/slice",
    "String/substr",
    "String/substring",
    "String/toLowerCase",
    "String/toUpperCase",
    "__AS3__.vec::Vector$double/get length",
    "__AS3__.vec::Vector$int/get length",
    "__AS3__.vec::Vector$object/get length",
    "__AS3__.vec::Vector$uint/get length",
    "Namespace/get prefix",
    "Namespace/get uri",
    "QName/get localName",
    "QName/get uri",
    "QName/toString",
    "XML/http://adobe.com/AS3/2006/builtin::localName",
    "XMLList/http://adobe.com/AS3/2006/builtin::length",
    "Math$/abs",
    "Math$/acos",
    "Math$/asin",
    "Math$/atan",
    "Math$/ceil",
    "Math$/cos",
    "Math$/exp",
    "Math$/floor",
    "Math$/log",
    "Math$/round",
    "Math$/sin",
    "Math$/sqrt",
    "Math$/tan",
    "Math$/atan2",
    "Math$/pow",
    "Math$/max",
    "Math$/min",
    "Math$/random",
    "flash.display::Graphics/beginFill",
    "flash.display::Graphics/clear",
    "flash.display::Graphics/endFill",
    "flash.display::Graphics/lineTo",
    "flash.display::Graphics/moveTo",
    "flash.utils::getTimer",
    "isFinite",
    "isNaN",
    "parseFloat",
    "parseInt",
};

uint32_t native_index(std::string_view name) {
    const auto i = builtin::native_method_index(name);
    if (!i) pennon::panic(fmt::format("{} is not a native method of the builtin library", name));
    return *i;
}

}  // namespace

const NativeMethodEntry& NativeTables::method(uint32_t index) const {
    if (index >= methods.size() || !methods[index].declared)
        pennon::panic(fmt::format("no native entry for builtin method {}", index));
    return methods[index];
}

NativeTables make_native_tables(std::span<const std::string_view> fast_calls) {
    NativeTables t;
    t.methods.resize(builtin::method_count());
    for (const builtin::NativeMethod& n : builtin::native_methods()) t.methods.at(n.method_index).declared = true;
    for (std::string_view name : fast_calls) {
        const uint32_t i = native_index(name);
        t.methods[i].fast_call = true;
        t.fast_calls.push_back(i);
    }
    t.classes.resize(builtin::kClassCount);
    return t;
}

const NativeTables& builtin_native_tables() {
    static const NativeTables tables = [] {
        NativeTables t = make_native_tables(kFastCalls);
        // A fault of the build: stop at start-up with every problem named.
        if (auto bound = bind_class_hooks(t, natives::kBuiltinClassHooks); !bound)
            pennon::panic("the builtin class hooks do not match the library:\n" + bound.error().text());
        return t;
    }();
    return tables;
}

std::span<const std::string_view> builtin_fast_call_names() noexcept { return kFastCalls; }

}  // namespace pennon_core::avm2

// The class hooks this library binds, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const InstanceAllocator Array::allocator = &array_allocator;
const InstanceAllocator Error::allocator = &error_allocator;
const InstanceAllocator AS3_vec_Vector_int::allocator = &vector_allocator;
const InstanceAllocator AS3_vec_Vector_uint::allocator = &vector_allocator;
const InstanceAllocator AS3_vec_Vector_double::allocator = &vector_allocator;
const InstanceAllocator AS3_vec_Vector_object::allocator = &vector_allocator;
const InstanceAllocator flash_utils_Dictionary::allocator = &dictionary_allocator;
const InstanceAllocator flash_utils_Proxy::allocator = &proxy_allocator;
const InstanceAllocator flash_events_Event::allocator = &event_allocator;
const InstanceAllocator Class::allocator = &class_allocator;
const InstanceAllocator Math::allocator = &math_allocator;
const InstanceAllocator AS3_vec_Vector::allocator = &generic_vector_allocator;
const InstanceAllocator flash_display_Graphics::allocator = &abstract_class_allocator;
const InstanceAllocator JSON::allocator = &abstract_class_allocator;
const InstanceAllocator flash_display_Stage::allocator = &abstract_class_allocator;
const InstanceAllocator flash_display_LoaderInfo::allocator = &abstract_class_allocator;
}  // namespace pennon_core::avm2::natives
