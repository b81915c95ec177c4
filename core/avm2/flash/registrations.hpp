#pragma once
// One registration function per class file; native_registry.cpp calls each.
namespace pennon_avm2_flash {

class NativeBinder;

void register_display_object(NativeBinder& b);
void register_graphics(NativeBinder& b);

}  // namespace pennon_avm2_flash
