// flash.filters.BitmapFilter's allocator, and DisplayObject's `filters`
// through the filter conversions.
#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/filters/filter_conversion.hpp"
#include "core/display/ops.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::SystemClass;

// The allocator below searches this list, so a concrete filter class that is missing from it
// cannot be made with `new` unless it derives from a listed one.
constexpr SystemClass kConcreteFilterClasses[] = {
    SystemClass::flash_filters_BevelFilter,
    SystemClass::flash_filters_BlurFilter,
    SystemClass::flash_filters_ColorMatrixFilter,
    SystemClass::flash_filters_ConvolutionFilter,
    SystemClass::flash_filters_DisplacementMapFilter,
    SystemClass::flash_filters_DropShadowFilter,
    SystemClass::flash_filters_GlowFilter,
    SystemClass::flash_filters_GradientBevelFilter,
    SystemClass::flash_filters_GradientGlowFilter,
    SystemClass::flash_filters_ShaderFilter,
};

// Only the ten concrete classes and what derives from them are made.
Result<avm2::Object> concrete_filter_allocator(Context& cx, avm2::ClassObject cls) {
    for (auto c : kConcreteFilterClasses) {
        const auto known = cx.system_classes.get(c);
        // Tests for descent, so a script's subclass of GlowFilter passes. BitmapFilter itself, or
        // a class derived directly from it, matches no entry and falls through to the error.
        if (known && avm2::class_is_a(cls->i_class, known->i_class)) return avm2::scriptobject_allocator(cx, cls);
    }
    pennon_wstr::WString name = pennon_wstr::WString::from_wstr(cls->i_class->name.name.as_wstr());
    // The error names the class by its local name with "$" added, such as "BitmapFilter$".
    name.push_str(pennon_wstr::WStr::from_latin1("$"));
    return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 2012, {name.as_wstr()}));
}

// Each read builds a new array of new filter objects. Changing one of them does not alter the
// display object until the array is assigned back through set_filters.
Result<Value> get_filters(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    // A copy: the conversions run constructors, which may change the list.
    const std::vector<pennon_render::Filter> list = pennon_display::filters(*d);
    std::vector<Value> made;
    made.reserve(list.size());
    for (const auto& f : list) {
        // The first filter that fails to convert ends the read with its error; no partial array is
        // returned.
        auto o = FilterAvm2Ext::as_avm2_object(f, cx);
        if (!o) return o;
        made.push_back(*o);
    }
    return new_array(cx, made);
}

// Collects the converted filters in a local list and stores it only at the end, so an error at any
// element leaves the display object's filters as they were.
Result<Value> set_filters(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    std::vector<pennon_render::Filter> list;
    // Null skips the walk and leaves the list empty, so assigning null removes all filters.
    if (auto array = ParametersExt(args).try_get_object(0)) {
        const auto base = cx.system_classes.get(SystemClass::flash_filters_BitmapFilter);
        // Present elements only: a sparse list of any length is walked by
        // what it holds. Looked up again each step, as conversions run script.
        for (uint64_t i = 0;; ++i) {
            // The search includes index i itself, and the loop's increment then steps past the
            // element found. With elements at 0 and 5 it asks from 0, 1 and 6, and the last finds
            // nothing and ends the walk.
            const auto at = avm2::array_data(*array).array.borrow()->next_present(i);
            if (!at) break;
            i = *at;
            auto e = avm2::array_get_index_property(*array, static_cast<uint32_t>(i));
            if (!e) continue;
            // Null and undefined elements are refused as well: they are present but are no
            // objects, so [null] raises ArgumentError 2005.
            if (!e->is_object() || !base || !avm2::is_of_type(e->as_object(), base->i_class))
                return avm2::fail(
                    avm2::Error::make(avm2::ErrorClass::ArgumentError, 2005,
                                      {pennon_wstr::WStr::from_latin1("0"), pennon_wstr::WStr::from_latin1("Filter")}));
            // May run script that changes the array. `e` was fetched before, and the next step
            // looks the array up afresh, so no reference into its storage is held across this
            // call.
            auto f = PENNON_TRY(FilterAvm2Ext::from_avm2_object(cx, e->as_object()));
            list.push_back(std::move(f));
        }
    }
    pennon_display::set_filters(*d, std::move(list));
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_filters_BitmapFilter::allocator = &pennon_avm2_flash::concrete_filter_allocator;
// Qualified because a plain `get_filters` in this initializer would find the class's own member
// first; set_filters below is the same.
const NativeMethod flash_display_DisplayObject::get_filters = &pennon_avm2_flash::get_filters;
const NativeMethod flash_display_DisplayObject::set_filters = &pennon_avm2_flash::set_filters;
}  // namespace pennon_core::avm2::natives
