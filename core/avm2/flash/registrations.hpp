#pragma once
// One registration function per class file; native_registry.cpp calls each.
namespace pennon_avm2_flash {

class NativeBinder;

void register_display_object(NativeBinder& b);
void register_timeouts(NativeBinder& b);
void register_builtin_support(NativeBinder& b);

}  // namespace pennon_avm2_flash
