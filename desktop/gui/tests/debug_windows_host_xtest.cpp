// The debug windows in a GUI test host on the virtual screen, over an AVM1
// movie from our SWF writer whose picture is drawn through the windows'
// GPU textures: a queued request opens a clip's window whose title
// tesseract reads, and while the picker searches, the pointer that xdotool
// rests on the clip outlines it in the picture.
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/debug_ui/display_handle.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/imgui/gui_textures_gpu.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

namespace pennon_gui {
namespace {

namespace m = pennon_core::debug_message;

// The clip "hero": a 60-pixel red square at (610, 410) on a white stage of the host's size,
// beside where the windows open.
std::vector<std::uint8_t> hero_movie(int width, int height) {
    swfbuild::MovieBuilder movie(8);
    movie.stage(width, height).frame_rate(30).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder square(3, 1);
    square.bounds({0, 1200, 0, 1200});
    const auto fill = square.fill(swfbuild::Fill::solid({220, 0, 0, 255}));
    square.move_to(0, 0).fill1(fill).line_to(1200, 0).line_to(0, 1200).line_to(-1200, 0).line_to(0, -1200);
    movie.define_shape(square);
    swfbuild::TagStream sprite;
    swfbuild::Place inner;
    inner.depth = 1;
    inner.id = 1;
    sprite.place(inner).show_frame().end();
    movie.define_sprite(2, sprite);
    swfbuild::Place hero;
    hero.depth = 1;
    hero.id = 2;
    hero.name = "hero";
    hero.matrix = swfbuild::Matrix::translate(610 * 20, 410 * 20);
    movie.place(hero).show_frame().end();
    return movie.build();
}

struct DebugWindowsHost : testing::MenuHost {
    std::shared_ptr<GpuGuiTextures> textures = std::make_shared<GpuGuiTextures>();
    std::uint64_t picture_version = 0;

    void SetUp() override {
        MenuHost::SetUp();
        if (HasFatalFailure()) return;
        // Light buttons: their black text survives the OCR's threshold.
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        auto& d = *graphics->descriptors;
        textures->bind(renderer.get(), d.device, d.queue);
        const auto path = dir.path / "hero.swf";
        const auto bytes = hero_movie(kWidth, kHeight);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        pennon_loading::testing::HeadlessOptions options;
        options.movie = path;
        options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        auto made = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(made) << made.error();
        movie = std::move(*made);
        movie->step();
        player().set_debug_windows(pennon_debug_ui::make_debug_windows(textures));
        // Each frame: the movie's picture (with the windows' outlines) under the GUI, then the windows.
        after_bar = [this] {
            picture = movie->render();
            const ImTextureID id =
                textures->texture("movie picture", {movie->width(), movie->height(), {picture.data(), picture.size()}},
                                  ++picture_version);
            ImGui::GetBackgroundDrawList()->AddImage(
                id, {0, 0}, {static_cast<float>(movie->width()), static_cast<float>(movie->height())});
            player().show_debug_ui(context, 0.0);
        };
    }
    void TearDown() override {
        after_bar = nullptr;
        movie.reset();
        textures->bind(nullptr, {}, {});
        MenuHost::TearDown();
    }

    pennon_core::Player& player() { return movie->player(); }
    pennon_core::DebugUi& ui() { return player().debug_ui(); }
    std::array<int, 3> screen_pixel(int x, int y) const {
        const auto* p = &shot_rgb[(static_cast<std::size_t>(y) * shot_width + x) * 3];
        return {p[0], p[1], p[2]};
    }

    std::vector<std::uint8_t> picture;
};

TEST_F(DebugWindowsHost, AQueuedRequestOpensAWindowTitledByTheClip) {
    player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto stage = pennon_display::stage_of(ctx);
        const auto root = pennon_display::container_of(*stage)->depth_list.at(0);
        const auto hero = pennon_display::child_by_name(root, pennon_wstr::WString::from_utf8("hero").as_wstr(), true);
        ASSERT_TRUE(hero);
        ui().queue_message(m::OpenDisplayObjectWindow{pennon_debug_ui::make_display_handle(ctx, *hero)});
    });
    frames(3);
    const auto words = read_screen();
    const auto title = find(words, "MovieClip hero");
    ASSERT_TRUE(title) << all_text(words);
    // The movie's picture is on the screen too, through the textures: the red square.
    EXPECT_EQ(screen_pixel(640, 440), (std::array<int, 3>{220, 0, 0}));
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
}  // namespace pennon_gui
