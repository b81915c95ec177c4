#include "core/avm2/native_tables.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/proxy_object.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/vector_object.hpp"

namespace pennon_core::avm2 {

namespace {

const HostClass kHostClasses[] = {
    {builtin::class_index::Array, {&array_allocator, nullptr, nullptr}},
    {builtin::class_index::Error, {&error_allocator, nullptr, nullptr}},
    {builtin::class_index::AS3_vec_Vector_int, {&vector_allocator, nullptr, nullptr}},
    {builtin::class_index::AS3_vec_Vector_uint, {&vector_allocator, nullptr, nullptr}},
    {builtin::class_index::AS3_vec_Vector_double, {&vector_allocator, nullptr, nullptr}},
    {builtin::class_index::AS3_vec_Vector_object, {&vector_allocator, nullptr, nullptr}},
    {builtin::class_index::flash_utils_Dictionary, {&dictionary_allocator, nullptr, nullptr}},
    {builtin::class_index::flash_utils_Proxy, {&proxy_allocator, nullptr, nullptr}},
    {builtin::class_index::flash_events_Event, {&event_allocator, nullptr, nullptr}},
    {builtin::class_index::Class, {&class_allocator, nullptr, nullptr}},
    {builtin::class_index::Math, {&math_allocator, nullptr, nullptr}},
    {builtin::class_index::AS3_vec_Vector, {&generic_vector_allocator, nullptr, nullptr}},
    {builtin::class_index::flash_display_Graphics, {&abstract_class_allocator, nullptr, nullptr}},
    {builtin::class_index::JSON, {&abstract_class_allocator, nullptr, nullptr}},
    {builtin::class_index::flash_display_Stage, {&abstract_class_allocator, nullptr, nullptr}},
    {builtin::class_index::flash_display_LoaderInfo, {&abstract_class_allocator, nullptr, nullptr}},
};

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

NativeTables make_native_tables(std::span<const HostClass> classes, std::span<const std::string_view> fast_calls) {
    NativeTables t;
    t.methods.resize(builtin::method_count());
    for (const builtin::NativeMethod& n : builtin::native_methods()) t.methods.at(n.method_index).declared = true;
    for (std::string_view name : fast_calls) {
        const uint32_t i = native_index(name);
        t.methods[i].fast_call = true;
        t.fast_calls.push_back(i);
    }
    t.classes.resize(builtin::kClassCount);
    for (const HostClass& c : classes) {
        if (c.class_index >= t.classes.size())
            pennon::panic(fmt::format("class index {} past the library", c.class_index));
        // Entries for one class from several lists add up: a later list's
        // call handler must not drop an earlier list's allocator.
        NativeClassEntry& e = t.classes[c.class_index];
        if (c.entry.allocator) e.allocator = c.entry.allocator;
        if (c.entry.call_handler) e.call_handler = c.entry.call_handler;
        if (c.entry.custom_constructor) e.custom_constructor = c.entry.custom_constructor;
    }
    return t;
}

const NativeTables& builtin_native_tables() {
    static const NativeTables tables = make_native_tables(kHostClasses, kFastCalls);
    return tables;
}

std::span<const HostClass> builtin_host_classes() noexcept { return kHostClasses; }

std::span<const std::string_view> builtin_fast_call_names() noexcept { return kFastCalls; }

}  // namespace pennon_core::avm2
