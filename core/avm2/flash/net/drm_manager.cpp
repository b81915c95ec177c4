// flash.net.drm.DRMManager: the one manager the library asks the player for.
// Scripts cannot make one (its allocator refuses), so it is made here as a
// plain object of the class, its constructor not run.
#include "core/avm2/allocators.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/run/machine.hpp"

namespace pennon_avm2_flash {
namespace {

Result<Value> drm_manager_instance(Context& cx, Value, Args) {
    auto cls = PENNON_TRY(
        avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_net_drm_DRMManager));
    auto co = PENNON_TRY(class_object_in(*cx.machine, cx.builtin_domain, cls));
    return Value::object(PENNON_TRY(avm2::scriptobject_allocator(cx, co)));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeMethod flash_net_drm_DRMManager::instantiateInternal = &pennon_avm2_flash::drm_manager_instance;
}  // namespace pennon_core::avm2::natives
