/*
 * Builds an AVM2 object's title, trying the most telling name first and falling back to the bare
 * address when the object has no class.
 */
#include "core/debug_ui/avm2_object_name.hpp"

#include <fmt/format.h>

#include "core/avm2/class_object.hpp"
#include "core/avm2/script_object.hpp"
#include "core/debug/identity_text.hpp"
#include "wstr/format.hpp"

namespace pennon_debug_ui::avm2 {

std::string object_name(pennon_gc::Mutation& mc, pennon_core::avm2::Object object) {
    namespace a2 = pennon_core::avm2;
    if (object.kind == a2::ObjectKind::ClassObject) {
        const auto& data = static_cast<const a2::ClassObjectData&>(*object.ptr);
        // A class object whose i_class is not set falls through and is named like any other
        // object.
        if (data.i_class) return fmt::format("{}", data.i_class->name.to_qualified_name_err_message(mc).as_wstr());
    }
    const a2::Class cls = object.ptr->instance_class;
    const std::string identity = pennon_core::identity_text(object.ptr.get());
    if (!cls) return identity;
    return fmt::format("{} {}", cls->name.name.as_wstr(), identity);
}

}  // namespace pennon_debug_ui::avm2
