// Library classes whose objects only the player makes, or that have none:
// `new` of one fails with ArgumentError #2012 naming it.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/service_allocators.hpp"

// The class hooks this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const InstanceAllocator flash_accessibility_Accessibility::allocator = &abstract_class_allocator;
const InstanceAllocator flash_desktop_NativeDragManager::allocator = &abstract_class_allocator;
const InstanceAllocator flash_geom_Utils3D::allocator = &abstract_class_allocator;
const InstanceAllocator flash_media_StageVideo::allocator = &abstract_class_allocator;
const InstanceAllocator flash_net_drm_DRMManager::allocator = &abstract_class_allocator;
const InstanceAllocator flash_net_drm_DRMPlaybackTimeWindow::allocator = &abstract_class_allocator;
const InstanceAllocator flash_net_drm_DRMVoucher::allocator = &abstract_class_allocator;
const InstanceAllocator flash_text_TextSnapshot::allocator = &abstract_class_allocator;
const InstanceAllocator flash_text_engine_TextLineMirrorRegion::allocator = &abstract_class_allocator;
const InstanceAllocator flash_system_IME::allocator = &abstract_class_allocator;
const InstanceAllocator flash_display_MorphShape::allocator = &abstract_class_allocator;
}  // namespace pennon_core::avm2::natives
