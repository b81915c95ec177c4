// The debug windows' textures on the GUI renderer, on the software driver: a
// premultiplied image drawn at its pixel size reads back as its pixels over
// the target, a new version shows the new pixels, and a frame that does not
// ask for it frees its texture.
#include "desktop/gui/imgui/gui_textures_gpu.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/tests/gpu_support.hpp"

#include <imgui.h>

#include <array>
#include <cstdlib>

namespace pennon_gui::gui_textures_gpu_test {
namespace {

namespace wgpu = pennon_webgpu;
constexpr std::uint32_t kTargetW = 32, kTargetH = 16;
// The clear colour as bytes: (0, 0, 0.5, 1).
constexpr std::array<int, 4> kBackground = {0, 0, 128, 255};

struct ImageContext {
    ImGuiContext* context = ImGui::CreateContext();
    ImageContext() {
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().DisplaySize = ImVec2(kTargetW, kTargetH);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::GetIO().IniFilename = nullptr;
        unsigned char* pixels;
        int w, h;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ImageContext() { ImGui::DestroyContext(context); }
};

// One frame drawing the texture at (8, 4), one target pixel per image pixel.
std::vector<std::uint8_t> draw_image(testing::Gpu& gpu, GuiRenderer& renderer, ImTextureID texture, std::uint32_t width,
                                     std::uint32_t height) {
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddImage(texture, {8, 4}, {8.0f + width, 4.0f + height});
    ImGui::Render();
    const ImDrawData& data = *ImGui::GetDrawData();
    auto target = gpu.device.create_texture({"GUI target",
                                             {kTargetW, kTargetH, 1},
                                             1,
                                             1,
                                             wgpu::TextureFormat::Rgba8Unorm,
                                             wgpu::TextureRenderAttachment | wgpu::TextureCopySrc});
    renderer.update_buffers(gpu.device, gpu.queue, data);
    auto encoder = gpu.device.create_command_encoder("GUI");
    wgpu::RenderPassDescriptor desc;
    desc.color_attachments.push_back({target, nullptr, wgpu::LoadOp::Clear, {0, 0, 0.5, 1}, true});
    auto pass = encoder.begin_render_pass(desc);
    renderer.render(pass, data);
    pass.end();
    gpu.queue.submit({encoder.finish()});
    return testing::read_texture(gpu, target);
}

// The premultiplied pixel over the background, as the target holds it.
std::array<int, 4> over_background(const std::uint8_t* p) {
    std::array<int, 4> out{};
    for (int c = 0; c < 4; ++c) out[c] = p[c] + (kBackground[c] * (255 - p[3]) + 127) / 255;
    return out;
}

void expect_image_drawn(const std::vector<std::uint8_t>& target, const std::vector<std::uint8_t>& image,
                        std::uint32_t width, std::uint32_t height) {
    ASSERT_EQ(target.size(), std::size_t{kTargetW} * kTargetH * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto want = over_background(&image[(std::size_t{y} * width + x) * 4]);
            const std::uint8_t* got = &target[(std::size_t{4 + y} * kTargetW + 8 + x) * 4];
            for (int c = 0; c < 4; ++c)
                EXPECT_LE(std::abs(got[c] - want[c]), 1) << "pixel " << x << "," << y << " channel " << c;
        }
    }
}

TEST(GpuGuiTextures, APremultipliedImageIsDrawnAsItsPixelsReplacedAndDropped) {
    auto gpu = testing::open_gpu();
    ASSERT_TRUE(gpu.device);
    ImageContext context;
    GuiRenderer renderer(gpu.device, wgpu::TextureFormat::Rgba8Unorm);
    renderer.update_font_texture(gpu.device, gpu.queue, *ImGui::GetIO().Fonts);
    GpuGuiTextures textures;
    textures.bind(&renderer, gpu.device, gpu.queue);

    // Opaque, half and quarter covered, and clear pixels, premultiplied.
    const std::vector<std::uint8_t> first = {255, 0,   0,  255, 0,  128, 0,  128, 0,   0,   64,  64,  0,  0,  0, 0,
                                             10,  200, 30, 255, 60, 60,  60, 128, 255, 255, 255, 255, 32, 16, 8, 64};
    const ImTextureID id = textures.texture("do-preview-0x1", {4, 2, first}, 1);
    ASSERT_NE(id, nullptr);
    expect_image_drawn(draw_image(gpu, renderer, id, 4, 2), first, 4, 2);

    // A new version: the same texture shows the new pixels.
    const std::vector<std::uint8_t> second = {0, 0, 255, 255, 100, 100, 100, 200, 1, 2, 3, 4, 0, 0, 0, 0,
                                              9, 9, 9,   9,   0,   255, 0,   255, 0, 0, 0, 0, 5, 5, 5, 255};
    EXPECT_EQ(textures.texture("do-preview-0x1", {4, 2, second}, 2), id);
    expect_image_drawn(draw_image(gpu, renderer, id, 4, 2), second, 4, 2);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);

    // A frame that does not ask for it frees it.
    const auto number = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id));
    textures.end_frame();
    EXPECT_TRUE(renderer.has_texture(number));
    textures.end_frame();
    EXPECT_FALSE(renderer.has_texture(number));

    // A new renderer starts with none: the name is made again on it.
    GuiRenderer next(gpu.device, wgpu::TextureFormat::Rgba8Unorm);
    textures.texture("do-preview-0x1", {4, 2, first}, 3);
    textures.bind(&next, gpu.device, gpu.queue);
    EXPECT_EQ(textures.size(), 0u);
    const ImTextureID made_again = textures.texture("do-preview-0x1", {4, 2, first}, 3);
    ASSERT_NE(made_again, nullptr);
    EXPECT_TRUE(next.has_texture(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(made_again))));
}

}  // namespace
}  // namespace pennon_gui::gui_textures_gpu_test
