// Host textures: a colour texture of one level and layer lies in mapped memory,
// its rows at least a row of texels apart; what the adapter can't make that way
// comes back not valid, with no error raised (the caller has another way).
#include "render/webgpu/tests/gpu_fixture.hpp"
#include "render/webgpu/vk_internal.hpp"

namespace pennon_webgpu::host_texture_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

TEST(HostTexture, MadeInMappedMemoryWhereItCanBeAndOtherwiseRefusedQuietly) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    struct Case {
        const char* name;
        TextureDescriptor desc;
        bool made;
    };
    const std::uint32_t drawn = TextureRenderAttachment | TextureCopySrc;
    const Case cases[] = {
        {"a window's picture", {"p", {317, 61, 1}, 1, 1, TextureFormat::Bgra8Unorm, drawn | TextureCopyDst}, true},
        {"sampled too", {"p", {1, 1, 1}, 1, 1, TextureFormat::Rgba8Unorm, drawn | TextureBinding}, true},
        {"depth", {"p", {16, 16, 1}, 1, 1, TextureFormat::Depth24PlusStencil8, TextureRenderAttachment}, false},
        {"two levels", {"p", {16, 16, 1}, 2, 1, TextureFormat::Rgba8Unorm, drawn}, false},
        {"four samples", {"p", {16, 16, 1}, 1, 4, TextureFormat::Rgba8Unorm, TextureRenderAttachment}, false},
        {"six layers", {"p", {16, 16, 6}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpu.device.push_error_scope(ErrorFilter::Validation);
        gpu.device.push_error_scope(ErrorFilter::OutOfMemory);
        const Texture texture = create_host_texture(gpu.device, c.desc);
        const auto memory = gpu.device.pop_error_scope();
        const auto validation = gpu.device.pop_error_scope();
        ASSERT_TRUE(memory && validation);
        EXPECT_FALSE(memory->has_value());
        EXPECT_FALSE(validation->has_value());
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->valid, c.made);
        EXPECT_EQ(texture->host_rows != nullptr, c.made);
        if (c.made) {
            EXPECT_GE(texture->host_pitch, std::uint64_t{c.desc.size.width} * 4);
        }
    }
    testing::settle(gpu);
}

}  // namespace
}  // namespace pennon_webgpu::host_texture_test
