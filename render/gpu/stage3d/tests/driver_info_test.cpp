// Context3D.driverInfo's text from the adapter's description: software
// adapters, by type or by name, begin "Software"; GPUs name their API first.
#include "render/gpu/stage3d/driver_info.hpp"

#include <gtest/gtest.h>

namespace driver_info_test {

namespace {

namespace wgpu = pennon_webgpu;

// The fifth and sixth values of a row surface as Vendor= and Version=, and an empty one drops its
// label too: the Apple M1 row, with both empty, gives just "Metal Renderer=Apple M1". The two
// numeric ids and the last string appear in no expected text.
TEST(Stage3DDriverInfo, NamesTheApiAndAdapterAndSaysSoftwareOnASoftwareOne) {
    struct Case {
        // Filled by position, so the values must follow the member order of AdapterInfo; swapping
        // two neighbouring strings would still compile.
        wgpu::AdapterInfo info;
        // Compared whole, so field order and single spaces count as much as the words.
        std::string want;
    } cases[] = {
        {{"llvmpipe (LLVM 15.0.6, 256 bits)", 0x10005, 0, wgpu::DeviceType::Cpu, "llvmpipe",
          "Mesa 22.3.6 (LLVM 15.0.6)", wgpu::Api::Vulkan, ""},
         "Software Hw_disabled=unavailable Vulkan Vendor=llvmpipe Version=Mesa 22.3.6 (LLVM 15.0.6) "
         "Renderer=llvmpipe (LLVM 15.0.6, 256 bits)"},
        // A software rasterizer the driver calls a GPU is still software.
        {{"SwiftShader Device (Subzero)", 0x1AE0, 0xC0DE, wgpu::DeviceType::Other, "", "", wgpu::Api::Vulkan, ""},
         "Software Hw_disabled=unavailable Vulkan Renderer=SwiftShader Device (Subzero)"},
        {{"Microsoft Basic Render Driver", 0x1414, 0x8C, wgpu::DeviceType::IntegratedGpu, "", "", wgpu::Api::Dx12, ""},
         "Software Hw_disabled=unavailable DirectX12 Renderer=Microsoft Basic Render Driver"},
        {{"NVIDIA GeForce RTX 3060", 0x10DE, 0x2503, wgpu::DeviceType::DiscreteGpu, "NVIDIA", "535.86",
          wgpu::Api::Vulkan, "0000:01:00.0"},
         "Vulkan Vendor=NVIDIA Version=535.86 Renderer=NVIDIA GeForce RTX 3060"},
        {{"Intel(R) UHD Graphics 620", 0x8086, 0x5917, wgpu::DeviceType::IntegratedGpu, "", "", wgpu::Api::Gl, ""},
         "OpenGL Renderer=Intel(R) UHD Graphics 620"},
        {{"Apple M1", 0, 0, wgpu::DeviceType::IntegratedGpu, "", "", wgpu::Api::Metal, ""}, "Metal Renderer=Apple M1"},
    };
    // EXPECT_EQ doesn't stop the loop on a mismatch, so one run reports every failing row,
    // identified by its adapter name.
    for (const auto& c : cases) EXPECT_EQ(pennon_gpu_stage3d::driver_info_text(c.info), c.want) << c.info.name;
}

}  // namespace

}  // namespace driver_info_test
