// The Vulkan drivers and layers an instance brought in stay loaded once it is
// gone, so that what they keep from their start-up is neither unloaded under
// the leak checker nor made again by the next instance.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace pennon_webgpu::loaded_libraries_test {
namespace {

// Whether the loaded library `file` defines `symbol` itself.
bool library_defines(const std::string& file, const char* symbol) {
    void* handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    void* address = ::dlsym(handle, symbol);
    Dl_info where{};
    const bool own =
        address != nullptr && ::dladdr(address, &where) != 0 && where.dli_fname != nullptr && file == where.dli_fname;
    ::dlclose(handle);
    return own;
}

// The loaded libraries that are Vulkan drivers or layers.
std::vector<std::string> vulkan_libraries() {
    std::vector<std::string> loaded;
    ::dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* out) -> int {
            if (object->dlpi_name != nullptr && object->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->emplace_back(object->dlpi_name);
            return 0;
        },
        &loaded);
    std::vector<std::string> vulkan;
    for (const auto& file : loaded) {
        if (library_defines(file, "vk_icdGetInstanceProcAddr") ||
            library_defines(file, "vkNegotiateLoaderLayerInterfaceVersion"))
            vulkan.push_back(file);
    }
    return vulkan;
}

bool still_loaded(const std::string& file) {
    void* handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) ::dlclose(handle);
    return handle != nullptr;
}

TEST(VulkanLibraries, TheDriversAndLayersOfAGoneInstanceStayLoaded) {
    std::vector<std::string> libraries;
    {
        testing::Gpu gpu = testing::open_gpu();
        ASSERT_TRUE(gpu.device);
        libraries = vulkan_libraries();
    }
    // The software driver among them (and, where the system has them, its
    // implicit layers, which the test support does not keep loaded itself).
    bool driver = false;
    for (const auto& file : libraries) driver = driver || file.find("libvulkan_lvp") != std::string::npos;
    EXPECT_TRUE(driver) << libraries.size() << " Vulkan libraries";
    for (const auto& file : libraries) EXPECT_TRUE(still_loaded(file)) << file;
}

}  // namespace
}  // namespace pennon_webgpu::loaded_libraries_test
