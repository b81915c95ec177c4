#pragma once
// Tests run GPU work on Mesa's software Vulkan driver. Its library and the
// validation layer's stay loaded for the whole process: unloaded between
// instances, the memory their globals hold would look leaked to the leak checker.
#include <dlfcn.h>

#include <cstdlib>

namespace pennon_testlib {

inline constexpr const char* kSoftwareDriverIcd = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

inline void use_software_driver() {
    static const bool pinned = [] {
        for (const char* library : {"/usr/lib/x86_64-linux-gnu/libvulkan_lvp.so",
                                    "/usr/lib/x86_64-linux-gnu/libVkLayer_khronos_validation.so"})
            ::dlopen(library, RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void)pinned;
    ::setenv("VK_ICD_FILENAMES", kSoftwareDriverIcd, 1);
    // The driver rasterises on one thread per core by default; with several
    // GPU tests running at once that oversubscribes the machine many times
    // over, and its per-draw barriers then cost more than the drawing.
    ::setenv("LP_NUM_THREADS", "4", 0);
}

}  // namespace pennon_testlib
