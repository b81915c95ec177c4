#pragma once
// The GUI test host of the debug windows' saves: the menu bar's host on the
// virtual screen with a real player whose GUI frames go through the GUI
// root, so that a window's save goes to the GTK save panel and the save task.
// The panel is answered from outside (debug_save_window_test.py, through the
// accessibility bus); the host tells it "pennon-save: panel {case}" on its
// output, and goes on once the chosen file is there. What the driver checks
// the file against is written beside it in the case's folder.
#include "base/switches.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "desktop/gui/imgui/gui_textures_gpu.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/tests/debug_save/drawn_text.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace pennon_gui::testing {

struct DebugSaveHost : MenuHost {
    std::filesystem::path work, fixtures;
    std::shared_ptr<GpuGuiTextures> textures = std::make_shared<GpuGuiTextures>();
    std::unique_ptr<pennon_loading::testing::Headless> headless;
    std::unique_ptr<PennonGui> gui;
    std::vector<std::uint8_t> picture;
    std::uint64_t picture_version = 0;

    void SetUp() override {
        const char* w = pennon::read_switch("PENNON_DEBUG_SAVE_WORK");
        const char* f = pennon::read_switch("PENNON_DEBUG_SAVE_FIXTURES");
        if (!w || !f) GTEST_SKIP() << "run by debug_save_window_test.py, which answers the save panels";
        work = w;
        fixtures = f;
        MenuHost::SetUp();
        if (HasFatalFailure()) return;
        auto& d = *graphics->descriptors;
        textures->bind(renderer.get(), d.device, d.queue);
    }
    void TearDown() override {
        after_bar = nullptr;
        gui.reset();
        headless.reset();
        textures->bind(nullptr, {}, {});
        MenuHost::TearDown();
    }

    // The movie in a player of its own, drawn under the GUI root's frames.
    void open(const std::filesystem::path& path) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = path;
        options.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        auto made = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(made) << made.error();
        headless = std::move(*made);
        headless->step();
        player().set_debug_windows(pennon_debug_ui::make_debug_windows(textures));
        gui = std::make_unique<PennonGui>(pennon_desktop::EventLoopProxy(queue), nullptr);
        after_bar = [this] {
            picture = headless->render();
            const ImTextureID id = textures->texture(
                "movie picture", {headless->width(), headless->height(), {picture.data(), picture.size()}},
                ++picture_version);
            ImGui::GetBackgroundDrawList()->AddImage(
                id, {0, 0}, {static_cast<float>(headless->width()), static_cast<float>(headless->height())});
            gui->update(context, false, &player(), nullptr, 0.0, false);
        };
        frames(2);
    }

    pennon_core::Player& player() { return headless->player(); }
    pennon_core::DebugUi& ui() { return player().debug_ui(); }
    void with_ctx(const std::function<void(pennon_core::UpdateContext&)>& fn) {
        player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { fn(ctx); });
    }

    // A window the last request opened, placed under the menu bar across the host.
    void place(const std::string& name) {
        frames(2);
        ImGui::SetCurrentContext(context);
        ImGui::SetWindowPos(name.c_str(), ImVec2(8, 36));
        ImGui::SetWindowSize(name.c_str(), ImVec2(kWidth - 16, kHeight - 44));
        ImGui::SetWindowFocus(name.c_str());
        frames(2);
    }

    // Clicks, with the pointer, where the window drew the label.
    void press(const std::string& window, std::string_view label) {
        std::optional<ImVec2> at;
        for (int i = 0; i < 60 && !at; ++i) {
            frame();
            at = drawn_text_at(window, label);
        }
        ASSERT_TRUE(at) << "\"" << label << "\" is not drawn in " << window;
        click_at(static_cast<int>(at->x), static_cast<int>(at->y));
    }

    std::filesystem::path folder_of(const std::string& name) {
        const auto folder = work / name;
        std::filesystem::create_directories(folder);
        return folder;
    }

    // Tells the driver a save panel is coming, presses the label, and turns
    // frames until the saved file is in the case's "saved" folder (the save
    // task renames it there whole; its temporary file starts with a dot).
    std::filesystem::path save_through_panel(const std::string& name, const std::string& window,
                                             std::string_view label) {
        (void)folder_of(name);
        std::cout << "pennon-save: panel " << name << std::endl;
        press(window, label);
        if (HasFatalFailure()) return {};
        const auto saved = work / name / "saved";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(saved, error))
                if (!entry.path().filename().string().starts_with(".")) {
                    std::cout << "pennon-save: saved " << name << " " << entry.path().string() << std::endl;
                    return entry.path();
                }
        }
        ADD_FAILURE() << "nothing was saved for " << name;
        return {};
    }

    static void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace pennon_gui::testing
