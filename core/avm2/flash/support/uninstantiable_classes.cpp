// Library classes whose objects only the player makes, or that have none:
// `new` of one fails with ArgumentError #2012 naming it.
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/class_hooks.hpp"
#include "core/avm2/service_allocators.hpp"

namespace pennon_avm2_flash {

namespace {

namespace cls = avm2::builtin::class_index;

constexpr avm2::NativeClassEntry kUninstantiable{&avm2::abstract_class_allocator, nullptr, nullptr};

}  // namespace

extern const avm2::HostClass kUninstantiableClasses[11] = {
    {cls::flash_accessibility_Accessibility, kUninstantiable},
    {cls::flash_desktop_NativeDragManager, kUninstantiable},
    {cls::flash_geom_Utils3D, kUninstantiable},
    {cls::flash_media_StageVideo, kUninstantiable},
    {cls::flash_net_drm_DRMManager, kUninstantiable},
    {cls::flash_net_drm_DRMPlaybackTimeWindow, kUninstantiable},
    {cls::flash_net_drm_DRMVoucher, kUninstantiable},
    {cls::flash_text_TextSnapshot, kUninstantiable},
    {cls::flash_text_engine_TextLineMirrorRegion, kUninstantiable},
    {cls::flash_system_IME, kUninstantiable},
    {cls::flash_display_MorphShape, kUninstantiable},
};

}  // namespace pennon_avm2_flash
