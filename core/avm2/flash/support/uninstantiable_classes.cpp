// Library classes whose objects only the player makes, or that have none:
// `new` of one fails with ArgumentError #2012 naming it.
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/avm2/service_allocators.hpp"

namespace pennon_avm2_flash {

void register_uninstantiable_classes(NativeBinder& b) {
    namespace cls = avm2::builtin::class_index;
    for (const uint32_t c :
         {cls::flash_accessibility_Accessibility, cls::flash_desktop_NativeDragManager, cls::flash_geom_Utils3D,
          cls::flash_media_StageVideo, cls::flash_net_drm_DRMManager, cls::flash_net_drm_DRMPlaybackTimeWindow,
          cls::flash_net_drm_DRMVoucher, cls::flash_text_TextSnapshot, cls::flash_text_engine_TextLineMirrorRegion,
          cls::flash_system_IME, cls::flash_display_MorphShape})
        b.allocator(c, &avm2::abstract_class_allocator);
}

}  // namespace pennon_avm2_flash
