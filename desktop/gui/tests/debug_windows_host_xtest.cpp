// The debug windows in a GUI test host on the virtual screen, over an AVM1
// movie from our SWF writer whose picture is drawn through the windows'
// GPU textures: a queued request opens a clip's window whose title
// tesseract reads, its preview snapshot shows on the screen as its pixels,
// and while the picker searches, the pointer that xdotool
// rests on the clip outlines it in the picture.
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/preview_render.hpp"
#include "core/debug_ui/show_windows.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/tests/debug_movie_host.hpp"

#include <imgui_internal.h>

namespace pennon_gui::debug_windows_host_xtest {
namespace {

namespace m = pennon_core::debug_message;

// The clip "hero": a 60-pixel red square with a green 20-pixel one in its
// top left corner, at (610, 410) on a white stage of the host's size,
// beside where the windows open.
std::vector<std::uint8_t> hero_movie(int width, int height) {
    swfbuild::MovieBuilder movie(8);
    movie.stage(width, height).frame_rate(30).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder square(3, 1);
    square.bounds({0, 1200, 0, 1200});
    const auto fill = square.fill(swfbuild::Fill::solid({220, 0, 0, 255}));
    square.move_to(0, 0).fill1(fill).line_to(1200, 0).line_to(0, 1200).line_to(-1200, 0).line_to(0, -1200);
    movie.define_shape(square);
    swfbuild::ShapeBuilder corner(3, 3);
    corner.bounds({0, 400, 0, 400});
    const auto green = corner.fill(swfbuild::Fill::solid({0, 200, 0, 255}));
    corner.move_to(0, 0).fill1(green).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    movie.define_shape(corner);
    swfbuild::TagStream sprite;
    swfbuild::Place inner;
    inner.depth = 1;
    inner.id = 1;
    swfbuild::Place top;
    top.depth = 2;
    top.id = 3;
    sprite.place(inner).place(top).show_frame().end();
    movie.define_sprite(2, sprite);
    swfbuild::Place hero;
    hero.depth = 1;
    hero.id = 2;
    hero.name = "hero";
    hero.matrix = swfbuild::Matrix::translate(610 * 20, 410 * 20);
    movie.place(hero).show_frame().end();
    return movie.build();
}

struct DebugWindowsHost : testing::DebugMovieHost {
    void SetUp() override { open_movie(hero_movie(kWidth, kHeight), "hero.swf"); }

    // The hero clip, and the request that opens its window.
    pennon_display::DisplayObject hero(pennon_core::UpdateContext& ctx) { return named(ctx, "hero"); }
    void open_hero_window() {
        player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            ui().queue_message(m::OpenDisplayObjectWindow{pennon_debug_ui::make_display_handle(ctx, hero(ctx))});
        });
    }
};

TEST_F(DebugWindowsHost, AQueuedRequestOpensAWindowTitledByTheClip) {
    open_hero_window();
    frames(3);
    const auto words = read_screen();
    const auto title = find(words, "MovieClip hero");
    ASSERT_TRUE(title) << all_text(words);
    // The movie's picture is on the screen too, through the textures: the red square.
    EXPECT_EQ(screen_pixel(640, 440), (std::array<int, 3>{220, 0, 0}));
}

TEST_F(DebugWindowsHost, APreviewSnapshotIsShownAsItsPixels) {
    open_hero_window();
    frames(2);
    auto& window = ui().display_objects.begin()->second;
    window.panel = pennon_core::Panel::Preview;
    std::string name, texture_name;
    player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        name = pennon_debug_ui::display_window_name(hero(ctx));
        texture_name = pennon_debug_ui::preview_texture_name(hero(ctx));
    });
    ImGui::SetCurrentContext(context);
    ImGui::SetWindowSize(name.c_str(), ImVec2(400, 300));
    frames(2);
    click("Render");
    ASSERT_TRUE(window.rendered_preview);
    const auto& shot = *window.rendered_preview;
    ASSERT_EQ(shot.width, 60u);
    ASSERT_EQ(shot.height, 60u);
    const auto id = textures->texture_of(texture_name);
    ASSERT_TRUE(id);
    // Where the window drew the snapshot's texture: its image's top-left corner.
    std::optional<ImVec2> at;
    const ImGuiWindow* drawn = ImGui::FindWindowByName(name.c_str());
    ASSERT_NE(drawn, nullptr);
    const ImDrawList* list = drawn->DrawList;
    for (const ImDrawCmd& cmd : list->CmdBuffer)
        if (cmd.TextureId == reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*id)) && cmd.ElemCount >= 6)
            at = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset)]].pos;
    ASSERT_TRUE(at);
    const auto words = read_screen();
    // The settings' controls have room for their texts.
    EXPECT_TRUE(find(words, "Stage Quality")) << all_text(words);
    EXPECT_TRUE(find(words, "4096px")) << all_text(words);
    const int x0 = static_cast<int>(at->x), y0 = static_cast<int>(at->y);
    int differing = 0;
    for (std::uint32_t y = 0; y < shot.height; ++y)
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            const auto* want = &shot.pixels[(std::size_t{y} * shot.width + x) * 4];
            const auto got = screen_pixel(x0 + static_cast<int>(x), y0 + static_cast<int>(y));
            for (int c = 0; c < 3; ++c) differing += std::abs(got[c] - want[c]) > 1;
        }
    EXPECT_EQ(differing, 0);
    // The green corner at the snapshot's top left.
    EXPECT_EQ(screen_pixel(x0 + 5, y0 + 5), (std::array<int, 3>{0, 200, 0}));
    EXPECT_EQ(screen_pixel(x0 + 40, y0 + 40), (std::array<int, 3>{220, 0, 0}));
}

TEST_F(DebugWindowsHost, ThePickerOutlinesTheClipUnderThePointer) {
    ui().queue_message(m::SearchDisplayObjects{});
    frames(3);
    click("Start Searching");
    ASSERT_TRUE(ui().display_object_search);
    ASSERT_TRUE(ui().display_object_search->picking);
    (void)read_screen();
    // Nothing under the pointer yet: white around the square.
    EXPECT_EQ(screen_pixel(607, 440), (std::array<int, 3>{255, 255, 255}));

    move_to(640, 440);
    frames(3);
    (void)read_screen();
    // The clip and its shape are the results, outlined 5 pixels out in their palette colours.
    const auto byte = [](float c) { return static_cast<int>(c * 255.0f); };
    const auto palette = [&](int i) {
        const auto& c = pennon_core::kHighlightPalette[i];
        return std::array<int, 3>{byte(c[0]), byte(c[1]), byte(c[2])};
    };
    const auto ring = screen_pixel(607, 440);
    EXPECT_TRUE(ring == palette(0) || ring == palette(1)) << ring[0] << "," << ring[1] << "," << ring[2];
    EXPECT_EQ(ui().display_object_search->results.size(), 1u);
}

}  // namespace
}  // namespace pennon_gui::debug_windows_host_xtest
