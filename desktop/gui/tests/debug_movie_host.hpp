#pragma once
// A GUI test host playing an AVM1 movie from our SWF writer under the debug
// windows: each frame draws the movie's picture (with the windows' outlines)
// through the windows' GPU textures, then the windows over it.
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/imgui/gui_textures_gpu.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pennon_gui::testing {

struct DebugMovieHost : MenuHost {
    std::shared_ptr<GpuGuiTextures> textures = std::make_shared<GpuGuiTextures>();
    std::uint64_t picture_version = 0;
    std::vector<std::uint8_t> picture;

    // Starts the host and plays `bytes`, saved as `file_name` in the test's folder.
    void open_movie(const std::vector<std::uint8_t>& bytes, const std::string& file_name) {
        MenuHost::SetUp();
        if (HasFatalFailure()) return;
        // Light buttons: their black text survives the OCR's threshold.
        auto& colors = ImGui::GetStyle().Colors;
        for (const int c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            colors[c] = ImVec4(0.88f, 0.92f, 1.0f, 1.0f);
        auto& d = *graphics->descriptors;
        textures->bind(renderer.get(), d.device, d.queue);
        const auto path = dir.path / file_name;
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
        if (graphics) MenuHost::TearDown();
    }

    pennon_core::Player& player() { return movie->player(); }
    pennon_core::DebugUi& ui() { return player().debug_ui(); }
    // The root's descendant named `name`.
    pennon_display::DisplayObject named(pennon_core::UpdateContext& ctx, const char* name) {
        const auto stage = pennon_display::stage_of(ctx);
        const auto root = pennon_display::container_of(*stage)->depth_list.at(0);
        const auto found = pennon_display::child_by_name(root, pennon_wstr::WString::from_utf8(name).as_wstr(), true);
        EXPECT_TRUE(found) << name;
        return *found;
    }
    std::array<int, 3> screen_pixel(int x, int y) const {
        const auto* p = &shot_rgb[(static_cast<std::size_t>(y) * shot_width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

}  // namespace pennon_gui::testing
