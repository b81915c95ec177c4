#include "core/debug_ui/avm1_object_name.hpp"

#include <fmt/format.h>

#include "core/avm1/object_data.hpp"
#include "core/debug/identity_text.hpp"

namespace pennon_debug_ui::avm1 {

std::string object_name(pennon_core::avm1::Object object) {
    const std::string identity = pennon_core::identity_text(object.ptr().header()->payload());
    // A function by its own payload; an array also through the delegation link.
    if (object.ptr()->native.kind == pennon_core::avm1::NativeObject::Kind::Function)
        return fmt::format("Function {}", identity);
    if (object.is_array()) return fmt::format("Array {}", identity);
    return fmt::format("Object {}", identity);
}

}  // namespace pennon_debug_ui::avm1
