// The GUI root runs the main player's debug windows every frame: a queued
// request opens the stage's window, and the movie stands still while the
// object picker is open, staying suspended when it was before.
#include "core/debug/debug_ui.hpp"
#include "core/debug_ui/show_windows.hpp"
#include "core/display/ops.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/tests/gui_frames.hpp"
#include "desktop/host/file_dialogs.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace pennon_gui::debug_windows_root_test {
namespace {

namespace m = pennon_core::debug_message;
using pennon_core::RunState;

// Runs the GUI root against a headless player and checks what its debug windows do to the player.
// A test queues a message on the player's debug UI, calls frame() and then reads the outcome from
// the player, from ImGui or from disk. Messages take effect when a frame runs, so each
// queue_message needs a frame() after it before anything is checked. Members are destroyed in
// reverse order, so gui goes before the frames and the player it was updated with.
struct RootWithPlayer : ::testing::Test {
    void SetUp() override {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = std::filesystem::path(PENNON_GUI_SOURCE_DIR) / "demo" / "demo.swf";
        auto made = pennon_loading::testing::Headless::open(options);
        ASSERT_TRUE(made.has_value()) << (made ? "" : made.error());
        headless = std::move(*made);
    }
    void frame() {
        frames.frame({}, [&] { gui.update(frames.context, false, &headless->player(), nullptr, 0, false); });
    }
    pennon_core::Player& player() { return headless->player(); }

    std::unique_ptr<pennon_loading::testing::Headless> headless;
    testing::GuiFrames frames;
    PennonGui gui{pennon_desktop::EventLoopProxy(std::make_shared<pennon_desktop::EventQueue>()), nullptr};
};

TEST_F(RootWithPlayer, AQueuedRequestOpensTheStagesWindowAFrameLater) {
    // The name is built inside an update context because stage_of needs one; ImGui later finds the
    // window by this exact string.
    std::string name;
    player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        name = pennon_debug_ui::display_window_name(*pennon_display::stage_of(ctx));
    });
    player().debug_ui().queue_message(m::OpenStageWindow{});
    frame();
    // The first frame turns the message into one display_objects entry; the ImGui window is looked
    // up after the second.
    EXPECT_EQ(player().debug_ui().display_objects.size(), 1u);
    frame();
    const ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    ASSERT_NE(window, nullptr);
    // ImGui clears Active at the start of a frame and Begin sets it again, so true means the
    // latest frame submitted the window.
    EXPECT_TRUE(window->Active);
}

TEST_F(RootWithPlayer, TheMovieStandsStillWhileThePickerIsOpen) {
    // A reference, so later reads see what the frames changed and the assignment below sets the
    // player itself.
    auto& state = player().frame_loop().run_state;
    ASSERT_EQ(state, RunState::Playing);
    player().debug_ui().queue_message(m::SearchDisplayObjects{});
    frame();
    EXPECT_EQ(state, RunState::Paused);
    frame();
    // A second frame with the picker open must not take the root's own pause for the earlier
    // state, or closing would leave the movie paused.
    EXPECT_EQ(state, RunState::Paused);
    // Closed as its close button does.
    player().debug_ui().display_object_search.reset();
    frame();
    EXPECT_EQ(state, RunState::Playing);

    // Suspended before it opened: still suspended after it closed.
    state = RunState::Paused;
    player().debug_ui().queue_message(m::SearchDisplayObjects{});
    frame();
    player().debug_ui().display_object_search.reset();
    frame();
    EXPECT_EQ(state, RunState::Paused);
}

// Answers each save panel at once with the suggested name in a folder.
struct FolderShower final : pennon_desktop::host::DialogShower {
    std::filesystem::path folder;
    void show(pennon_desktop::host::DialogRequest dialog,
              pennon::Sender<pennon_desktop::host::DialogAnswer> answer) override {
        // The answer is sent before show returns, as a list holding one path.
        std::move(answer).send(std::vector<std::filesystem::path>{folder / dialog.file_name});
    }
};

TEST_F(RootWithPlayer, FilesTheWindowsAskToSaveGoThroughTheSavePanel) {
    testlib::TempFolder folder("debug-root");
    auto shower = std::make_shared<FolderShower>();
    shower->folder = folder.path;
    auto picker = std::make_shared<pennon_desktop::host::FilePickerData>();
    picker->shower = shower;
    gui.set_debug_save_picker(picker);
    player().debug_ui().queue_message(m::SaveToFile{{"0x1234.png", {'p', 'n', 'g'}}});
    frame();
    // The queue is empty after one frame, but the file may be written later, so its content is
    // polled for.
    EXPECT_TRUE(player().debug_ui().items_to_save.empty());
    EXPECT_TRUE(pennon_testlib::eventually([&] { return testlib::read_file(folder.path / "0x1234.png") == "png"; }));
}

}  // namespace
}  // namespace pennon_gui::debug_windows_root_test
