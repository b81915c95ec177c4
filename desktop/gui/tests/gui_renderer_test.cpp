// The GUI renderer on the software driver: fills, scissors and textures by id
// read back from an offscreen target, with no message from the validation layer.
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/tests/gpu_support.hpp"

#include <imgui.h>

#include <array>

namespace pennon_gui::gui_renderer_test {
namespace {

namespace wgpu = pennon_webgpu;
// GUI coordinates map one to one to target pixels, because the display size, the target texture
// and the index arithmetic in the pixel lookup all use this one size.
constexpr std::uint32_t kW = 64, kH = 48;

// Builds no font atlas itself, so each test calls update_font_texture before its first NewFrame,
// which needs a built atlas. Declared before the renderer, it is destroyed after it.
struct Context {
    ImGuiContext* context = ImGui::CreateContext();
    Context() {
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().DisplaySize = ImVec2(kW, kH);
        // After the first frame NewFrame needs a positive time step, and the texture test runs two
        // frames on one context.
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        // With no ini file the toolkit neither loads nor saves window state, so runs cannot affect
        // each other.
        ImGui::GetIO().IniFilename = nullptr;
    }
    ~Context() { ImGui::DestroyContext(context); }
};

// Rows are tightly packed from the top, four bytes a pixel: (10, 8) starts at byte (8 * 64 + 10) *
// 4 = 2088. There is no bounds check, so callers assert on the readback first.
std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * kW + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// Ends the frame its caller opened, so every call needs its own NewFrame before it. The target is
// new each time, so no pixels carry over from an earlier draw.
std::vector<std::uint8_t> draw(testing::Gpu& gpu, GuiRenderer& renderer) {
    ImGui::Render();
    const ImDrawData& data = *ImGui::GetDrawData();
    auto target = gpu.device.create_texture({"GUI target",
                                             {kW, kH, 1},
                                             1,
                                             1,
                                             wgpu::TextureFormat::Rgba8Unorm,
                                             wgpu::TextureRenderAttachment | wgpu::TextureCopySrc});
    renderer.update_buffers(gpu.device, gpu.queue, data);
    auto encoder = gpu.device.create_command_encoder("GUI");
    wgpu::RenderPassDescriptor desc;
    // The clear gives the background the tests compare against: blue 0.5 reads back as 128, with
    // alpha 255.
    desc.color_attachments.push_back({target, nullptr, wgpu::LoadOp::Clear, {0, 0, 0.5, 1}, true});
    auto pass = encoder.begin_render_pass(desc);
    renderer.render(pass, data);
    // The pass must end before the encoder can be finished and submitted.
    pass.end();
    gpu.queue.submit({encoder.finish()});
    return testing::read_texture(gpu, target);
}

TEST(GuiRenderer, FillsAreClippedByTheirScissorAndBlendOverTheTarget) {
    auto gpu = testing::open_gpu();
    ASSERT_TRUE(gpu.device);
    Context context;
    GuiRenderer renderer(gpu.device, wgpu::TextureFormat::Rgba8Unorm);
    renderer.update_font_texture(gpu.device, gpu.queue, *ImGui::GetIO().Fonts);
    ImGui::NewFrame();
    // The foreground list belongs to no window, so shapes land at plain display coordinates
    // without a window's clipping.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled({4, 4}, {20, 12}, IM_COL32(255, 0, 0, 255));
    // Clipped to its left half.
    list->PushClipRect({30, 4}, {40, 40});
    // The fill runs from x 30 to 50 but the clip stops at 40, so x 35 turns green and x 45 keeps
    // the background.
    list->AddRectFilled({30, 4}, {50, 40}, IM_COL32(0, 255, 0, 255));
    list->PopClipRect();
    // Half transparent white over the clear colour.
    list->AddRectFilled({4, 30}, {20, 40}, IM_COL32(255, 255, 255, 128));
    const auto rgba = draw(gpu, renderer);
    ASSERT_EQ(rgba.size(), std::size_t{kW} * kH * 4);
    EXPECT_EQ(pixel(rgba, 10, 8), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(rgba, 2, 2), (std::array<std::uint8_t, 4>{0, 0, 128, 255}));
    EXPECT_EQ(pixel(rgba, 35, 20), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(rgba, 45, 20), (std::array<std::uint8_t, 4>{0, 0, 128, 255}));
    const auto blended = pixel(rgba, 10, 35);
    // White at alpha 128 adds 128 to each colour channel and keeps 127/255 of the background. Red
    // gives 128 + 0, blue 128 + 64 = 192, with one step allowed for rounding.
    EXPECT_NEAR(blended[0], 128, 1);
    EXPECT_NEAR(blended[2], 128 + 64, 1);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(GuiRenderer, TexturesAreDrawnByIdAndUnknownIdsAreSkipped) {
    auto gpu = testing::open_gpu();
    ASSERT_TRUE(gpu.device);
    Context context;
    GuiRenderer renderer(gpu.device, wgpu::TextureFormat::Rgba8Unorm);
    renderer.update_font_texture(gpu.device, gpu.queue, *ImGui::GetIO().Fonts);
    const std::uint64_t id = 7;
    // A single texel stretched over the 16 by 16 image gives yellow wherever it is sampled.
    const std::uint8_t yellow[] = {255, 255, 0, 255};
    renderer.update_texture(gpu.device, gpu.queue, id, 1, 1, yellow);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t{id}), {8, 8}, {24, 24});
    // No texture is uploaded under 99, so this image must leave the background showing and add one
    // to the skipped count.
    list->AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t{99}), {40, 8}, {56, 24});
    const auto rgba = draw(gpu, renderer);
    ASSERT_FALSE(rgba.empty());
    EXPECT_EQ(pixel(rgba, 16, 16), (std::array<std::uint8_t, 4>{255, 255, 0, 255}));
    EXPECT_EQ(pixel(rgba, 48, 16), (std::array<std::uint8_t, 4>{0, 0, 128, 255}));
    EXPECT_EQ(renderer.unknown_texture_draws(), 1u);

    // A freed texture is no longer drawn.
    renderer.free_texture(id);
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t{id}), {8, 8}, {24, 24});
    const auto after = draw(gpu, renderer);
    // The background here proves the freed id drew nothing, since this target never held the
    // earlier yellow.
    EXPECT_EQ(pixel(after, 16, 16), (std::array<std::uint8_t, 4>{0, 0, 128, 255}));
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

TEST(GuiRenderer, TextFromTheFontAtlasLeavesInkWhereItIsDrawn) {
    auto gpu = testing::open_gpu();
    ASSERT_TRUE(gpu.device);
    Context context;
    GuiRenderer renderer(gpu.device, wgpu::TextureFormat::Rgba8Unorm);
    renderer.update_font_texture(gpu.device, gpu.queue, *ImGui::GetIO().Fonts);
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddText({2, 2}, IM_COL32(255, 255, 255, 255), "MMMM");
    const auto rgba = draw(gpu, renderer);
    ASSERT_FALSE(rgba.empty());
    // The default font is 13 pixels high and advances 7 a glyph, so the four letters take about 28
    // by 13 pixels from (2, 2), well inside the 40 by 20 box counted as inked.
    int inked = 0, outside = 0;
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x) {
            // Red is enough to find the text: the background has none, and white glyphs pass 128
            // where they cover more than about half a pixel.
            const bool lit = pixel(rgba, x, y)[0] > 128;
            (y < 20 && x < 40 ? inked : outside) += lit ? 1 : 0;
        }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_gui::gui_renderer_test
