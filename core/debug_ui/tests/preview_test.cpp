// The Preview tab's snapshot: drawn at scale 2 through the player's
// renderer, shown from a texture of its pixels, saved as a PNG that reads
// back equal, cleared with its texture; and a snapshot the
// memory budget refuses leaves none, with one error line.
#include <gtest/gtest.h>

#include <fstream>

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/preview_render.hpp"
#include "debug_ui_fixture.hpp"
#include "memory/memory_ceiling.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_debug_ui::preview_test {
namespace {

using DebugPreview = testing::DebugUiTest;

std::array<int, 4> snapshot_pixel(const pennon_core::RenderedPreview& p, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * p.width + x) * 4;
    return {p.pixels[i], p.pixels[i + 1], p.pixels[i + 2], p.pixels[i + 3]};
}

// Whether the window's last frame drew with the texture.
bool draws_texture(ImGuiWindow* window, std::uint64_t id) {
    if (window == nullptr) return false;
    for (const ImDrawCmd& cmd : window->DrawList->CmdBuffer)
        if (cmd.TextureId == reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)) && cmd.ElemCount > 0)
            return true;
    return false;
}

TEST_F(DebugPreview, RenderSaveAndClearThroughTheWindow) {
    DisplayObject hero;
    with_ctx([&](UpdateContext& ctx) { hero = named(ctx, "heroSprite"); });
    const auto name = open_window_on(hero, pennon_core::Panel::Preview);
    auto& window = ui().display_objects.begin()->second;
    window.preview_scale = 2.0f;
    ASSERT_TRUE(click_item(name, item_id(name, {"Render"})));
    ASSERT_TRUE(window.rendered_preview);
    const auto& snapshot = *window.rendered_preview;
    // The 40-pixel red square at twice its size, edge to edge.
    EXPECT_EQ(snapshot.width, 80u);
    EXPECT_EQ(snapshot.height, 80u);
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{40u, 40u}, std::pair{79u, 79u}})
        EXPECT_EQ(snapshot_pixel(snapshot, x, y), (std::array<int, 4>{255, 0, 0, 255})) << x << "," << y;

    // The snapshot is drawn in the window from a texture of its pixels.
    std::string address;
    with_ctx([&](UpdateContext&) { address = pennon_core::identity_text(hero.gc().header()->payload()); });
    frame();
    const auto texture_id = textures->texture_of("do-preview-" + address);
    ASSERT_TRUE(texture_id);
    const PlainTexture* texture = textures->find("do-preview-" + address);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 80u);
    EXPECT_EQ(texture->height, 80u);
    EXPECT_TRUE(std::equal(texture->pixels.begin(), texture->pixels.end(), snapshot.pixels.data()));
    EXPECT_TRUE(draws_texture(drawn_window(name), *texture_id));

    ASSERT_TRUE(click_item(name, item_id(name, {"Save as PNG..."})));
    const auto items = ui().take_items_to_save();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].suggested_name, address + ".png");
    testlib::TempFolder folder{"debug-preview"};
    const auto path = folder.path / items[0].suggested_name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(items[0].data.data()), static_cast<std::streamsize>(items[0].data.size()));
    std::uint32_t w = 0, h = 0;
    const auto read = pennon_loading::testing::read_png(path, w, h);
    ASSERT_TRUE(read);
    EXPECT_EQ(w, 80u);
    EXPECT_EQ(h, 80u);
    EXPECT_TRUE(std::equal(read->begin(), read->end(), snapshot.pixels.data()));

    ASSERT_TRUE(click_item(name, item_id(name, {"Clear"})));
    EXPECT_FALSE(window.rendered_preview);
    // Not drawn since: its texture is gone.
    frame();
    EXPECT_EQ(textures->find("do-preview-" + address), nullptr);
    EXPECT_FALSE(draws_texture(drawn_window(name), *texture_id));
}

TEST_F(DebugPreview, ARefusedSnapshotIsAFailedDrawingNotAnEnd) {
    with_ctx([&](UpdateContext& ctx) {
        pennon_core::DisplayObjectWindow window;
        window.preview_scale = 2.0f;
        render_preview(window, named(ctx, "heroSprite"), ctx);
        ASSERT_TRUE(window.rendered_preview);
        // 2048 pixels at 8 times: 16384 x 16384, a 1 GiB bitmap, with the budget spent.
        window.preview_scale = 8.0f;
        window.preview_max_size = 16384;
        pennon::testing::LogLines lines("pennon_debug_ui");
        pennon_memory::memory_ceiling::set_limit(std::uint64_t{1000} << 20);
        pennon_memory::memory_ceiling::set_used(std::uint64_t{100000} << 20);
        render_preview(window, named(ctx, "huge"), ctx);
        pennon_memory::memory_ceiling::set_used(0);
        pennon_memory::memory_ceiling::set_limit(0);
        EXPECT_FALSE(window.rendered_preview);
        pennon::log::flush();
        const auto said = lines.lines();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("Couldn't render a preview of 16384 x 16384 pixels"), std::string::npos) << said[0];
    });
}

}  // namespace
}  // namespace pennon_debug_ui::preview_test
