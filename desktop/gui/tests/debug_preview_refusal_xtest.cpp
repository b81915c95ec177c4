// The Preview tab on the virtual screen of a small device (run with a small
// PENNON_TEST_RAM_MB): a snapshot of a 2048-pixel clip is shown, then a
// "Render" at 8 times (16384 x 16384 pixels, a 1 GiB bitmap) is refused:
// the preview is cleared on the screen, one error line is logged, and the
// movie and the windows go on.
#include "base/switches.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/preview_render.hpp"
#include "core/debug_ui/show_windows.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/tests/debug_movie_host.hpp"
#include "testlib/logs/log_lines.hpp"

#include <imgui_internal.h>

#include <cstdlib>

namespace pennon_gui::debug_preview_refusal_xtest {
namespace {

namespace m = pennon_core::debug_message;

// The clip "big": a dark 2048-pixel square, mostly off a white stage of the host's size.
std::vector<std::uint8_t> big_clip_movie(int width, int height) {
    swfbuild::MovieBuilder movie(8);
    movie.stage(width, height).frame_rate(30).background({255, 255, 255, 255});
    constexpr int kSide = 2048 * 20;
    swfbuild::ShapeBuilder square(3, 1);
    square.bounds({0, kSide, 0, kSide});
    const auto fill = square.fill(swfbuild::Fill::solid({40, 40, 40, 255}));
    square.move_to(0, 0).fill1(fill).line_to(kSide, 0).line_to(0, kSide).line_to(-kSide, 0).line_to(0, -kSide);
    movie.define_shape(square);
    swfbuild::TagStream sprite;
    swfbuild::Place inner;
    inner.depth = 1;
    inner.id = 1;
    sprite.place(inner).show_frame().end();
    movie.define_sprite(2, sprite);
    swfbuild::Place big;
    big.depth = 1;
    big.id = 2;
    big.name = "big";
    big.matrix = swfbuild::Matrix::translate(650 * 20, 420 * 20);
    movie.place(big).show_frame().show_frame().end();
    return movie.build();
}

struct DebugPreviewRefusalHost : testing::DebugMovieHost {
    void SetUp() override {
        // The device's size is read once per process: the run of its own sets it.
        if (!pennon::read_switch("PENNON_TEST_RAM_MB")) GTEST_SKIP() << "run by pennon_gui_debug_preview_refusal";
        open_movie(big_clip_movie(kWidth, kHeight), "big.swf");
    }

    pennon_display::DisplayObject big(pennon_core::UpdateContext& ctx) { return named(ctx, "big"); }
    // Whether the window's last frame drew the texture.
    static bool draws_texture(const std::string& window_name, std::uint64_t texture) {
        const ImGuiWindow* drawn = ImGui::FindWindowByName(window_name.c_str());
        if (!drawn || !drawn->Active) return false;
        for (const ImDrawCmd& cmd : drawn->DrawList->CmdBuffer)
            if (cmd.TextureId == reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)) &&
                cmd.ElemCount > 0)
                return true;
        return false;
    }
};

TEST_F(DebugPreviewRefusalHost, ABigRenderIsRefusedTheShownPreviewClearedAndThePlayerGoesOn) {
    std::string name, texture_name;
    player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        ui().queue_message(m::OpenDisplayObjectWindow{pennon_debug_ui::make_display_handle(ctx, big(ctx))});
        name = pennon_debug_ui::display_window_name(big(ctx));
        texture_name = pennon_debug_ui::preview_texture_name(big(ctx));
    });
    frames(2);
    auto& window = ui().display_objects.begin()->second;
    window.panel = pennon_core::Panel::Preview;
    // A small snapshot first: 2048 pixels at a 20th, shown in the window.
    window.preview_scale = 0.05f;
    ImGui::SetCurrentContext(context);
    ImGui::SetWindowPos(name.c_str(), ImVec2(10, 30));
    ImGui::SetWindowSize(name.c_str(), ImVec2(500, 420));
    frames(2);
    click("Render");
    ASSERT_TRUE(window.rendered_preview);
    const auto texture = textures->texture_of(texture_name);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(draws_texture(name, *texture));

    // Then 8 times, up to the largest size: a 1 GiB bitmap, past what this device admits.
    window.preview_scale = 8.0f;
    window.preview_max_size = 16384;
    frames(2);
    auto words = read_screen();
    ASSERT_TRUE(find(words, "16384 x 16384")) << all_text(words);
    pennon::testing::LogLines lines("pennon_debug_ui");
    const auto frames_before = movie->frames_run();
    click("Render");
    EXPECT_FALSE(window.rendered_preview);
    const auto said = lines.lines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Couldn't render a preview of 16384 x 16384 pixels: out of memory"), std::string::npos)
        << said[0];

    // On the screen: no snapshot, the hint to render one, the window still there.
    frames(2);
    EXPECT_FALSE(draws_texture(name, *texture));
    words = read_screen();
    EXPECT_TRUE(find(words, "not rendered")) << all_text(words);
    EXPECT_TRUE(find(words, "MovieClip big")) << all_text(words);
    // The player goes on: its frames run and its picture is drawn (the big clip's corner, dark).
    movie->step();
    movie->step();
    EXPECT_EQ(movie->frames_run(), frames_before + 2);
    frames(2);
    (void)read_screen();
    EXPECT_EQ(screen_pixel(700, 460), (std::array<int, 3>{40, 40, 40}));
}

}  // namespace
}  // namespace pennon_gui::debug_preview_refusal_xtest
