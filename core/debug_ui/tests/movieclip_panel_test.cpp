// The movie clip tab over a timeline movie from our SWF writer (six frames,
// two scenes, labels on frames 2 and 4, two of them on 4): the current frame
// text, and the Play, Stop, Prev and Next buttons clicked in the window.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include <imgui_internal.h>

#include "core/debug_ui/movieclip_text.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/movie_clip.hpp"
#include "debug_ui_fixture.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui::movieclip_panel_test {
namespace {

// The root clip's window on its movie clip tab, and its frame table's menus.
class TimelineWindowTest : public testing::DebugUiTest {
protected:
    std::filesystem::path written(const swfbuild::MovieBuilder& movie, const char* file) {
        const auto path = folder.path / file;
        const auto bytes = movie.build();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The window with its "Frame List" section open; gives the window's name.
    std::string open_frame_list() {
        DisplayObject root;
        with_ctx([&](UpdateContext& ctx) { root = root_clip(ctx); });
        const auto name = open_window_on(root, pennon_core::Panel::KindSpecific);
        ImGui::SetWindowSize(name.c_str(), ImVec2(600, 1000));
        frame();
        EXPECT_TRUE(click_item(name, item_id(name, {"Frame List"})));
        return name;
    }
    // Opens the table's "Scene" or "Label" menu and rests the pointer on its
    // first entry; false when the menu or the entry isn't found.
    bool rest_on_first_entry(const std::string& name, const char* menu) {
        if (!click_item(name, item_id(name, {"##frames", menu}))) return false;
        frame();
        if (GImGui->OpenPopupStack.empty() || !GImGui->OpenPopupStack.back().Window) return false;
        const ImRect rect = GImGui->OpenPopupStack.back().Window->Rect();
        for (float y = rect.Min.y + 1; y < rect.Max.y; y += 2) {
            frame([&](ImGuiIO& io) { io.MousePos = ImVec2(rect.Min.x + 10, y); });
            if (GImGui->HoveredId != 0) return true;
        }
        return false;
    }

    testlib::TempFolder folder{"debug-ui"};
};

class DebugMovieClipPanel : public TimelineWindowTest {
protected:
    std::filesystem::path movie_path() override {
        swfbuild::MovieBuilder movie(10);
        movie.stage(200, 100).frame_rate(30);
        // Offsets from 0; the scene tag's labels are the ones the clip keeps.
        movie.scenes({{0, "Opening"}, {3, "Ending"}}, {{1, "intro"}, {3, "middle"}, {3, "again"}});
        movie.show_frame();
        movie.frame_label("intro").show_frame();
        movie.show_frame();
        movie.frame_label("middle").frame_label("again").show_frame();
        movie.show_frame();
        movie.show_frame();
        movie.end();
        return written(movie, "timeline.swf");
    }
    const pennon_timeline::ClipData& root_data() {
        const pennon_timeline::ClipData* data = nullptr;
        with_ctx([&](UpdateContext& ctx) { data = pennon_timeline::clip_data(root_clip(ctx)); });
        return *data;
    }
};

TEST_F(DebugMovieClipPanel, CurrentFrameNamesTheLastLabelOnOrBeforeIt) {
    auto& data = const_cast<pennon_timeline::ClipData&>(root_data());
    ASSERT_EQ(data.shared->total_frames, 6);
    const std::pair<std::uint16_t, const char*> cases[] = {{1, "1"},
                                                           {2, "2 (intro from frame 2)"},
                                                           {3, "3 (intro from frame 2)"},
                                                           {4, "4 (again from frame 4)"},
                                                           {6, "6 (again from frame 4)"},
                                                           {0, "0"}};
    for (const auto& [frame, want] : cases) {
        data.current_frame = frame;
        EXPECT_EQ(current_frame_text(data), want);
    }
    with_ctx([&](UpdateContext& ctx) {
        const auto scenes = pennon_timeline::scenes(root_clip(ctx));
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_EQ(scenes[1].start, 4);
    });
}

TEST_F(DebugMovieClipPanel, TheControlsDriveTheClip) {
    DisplayObject root;
    with_ctx([&](UpdateContext& ctx) { root = root_clip(ctx); });
    const auto name = open_window_on(root, pennon_core::Panel::KindSpecific);
    const auto& data = root_data();
    ASSERT_TRUE(click_item(name, item_id(name, {"##movieclip", "Stop"})));
    EXPECT_FALSE(data.has(pennon_timeline::clip_flag::PLAYING));
    const auto at = data.current_frame;
    headless->step();
    EXPECT_EQ(data.current_frame, at);
    ASSERT_TRUE(click_item(name, item_id(name, {"##movieclip", "Next"})));
    EXPECT_EQ(data.current_frame, at + 1);
    ASSERT_TRUE(click_item(name, item_id(name, {"##movieclip", "Prev"})));
    EXPECT_EQ(data.current_frame, at);
    ASSERT_TRUE(click_item(name, item_id(name, {"##movieclip", "Play"})));
    EXPECT_TRUE(data.has(pennon_timeline::clip_flag::PLAYING));
    headless->step();
    EXPECT_EQ(data.current_frame, at + 1);
}

// The Scene and Label menus list what the clip holds anew in every frame:
// an entry must keep its id wherever in memory its list lands, or a press
// and its release fall on different items and the click is lost.
TEST_F(DebugMovieClipPanel, MenuEntriesKeepTheirIdsFromFrameToFrame) {
    const auto name = open_frame_list();
    // Blocks of every small size held between frames take the memory the
    // last frame's lists gave back, so the next frame's lists land elsewhere.
    std::vector<std::unique_ptr<char[]>> held;
    const auto hold = [&] {
        for (std::size_t size = 16; size <= 1024; size += 16)
            for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<char[]>(size));
    };
    for (const char* menu : {"Scene", "Label"}) {
        SCOPED_TRACE(menu);
        ASSERT_TRUE(rest_on_first_entry(name, menu));
        const ImGuiID entry = GImGui->HoveredId;
        for (int i = 0; i < 3; ++i) {
            hold();
            frame();
            EXPECT_EQ(GImGui->HoveredId, entry) << "frame " << i;
        }
        hold();
        frame([](ImGuiIO& io) { io.MouseDown[0] = true; });
        hold();
        frame([](ImGuiIO& io) { io.MouseDown[0] = false; });
        // The click chose the entry, which closes the menu.
        EXPECT_TRUE(GImGui->OpenPopupStack.empty());
        frame();
    }
}

// A long timeline: the frame list draws only the rows in sight, so a label
// chosen far down must scroll its row into sight.
class DebugLongTimeline : public TimelineWindowTest {
protected:
    static constexpr int kFrames = 3000, kLabelled = 2900;
    std::filesystem::path movie_path() override {
        swfbuild::MovieBuilder movie(10);
        movie.stage(200, 100).frame_rate(30);
        for (int f = 1; f <= kFrames; ++f) {
            if (f == kLabelled) movie.frame_label("far");
            movie.show_frame();
        }
        movie.end();
        return written(movie, "long.swf");
    }
};

TEST_F(DebugLongTimeline, ALabelFarDownScrollsItsRowIntoSight) {
    const auto name = open_frame_list();
    ASSERT_TRUE(rest_on_first_entry(name, "Label"));
    frame([](ImGuiIO& io) { io.MouseDown[0] = true; });
    frame([](ImGuiIO& io) { io.MouseDown[0] = false; });
    frame();
    // The labelled row's Stop button is in sight, and sends the clip there.
    const ImGuiID table = item_id(name, {"##frames"});
    const int frame_number = kLabelled;
    const ImGuiID row = ImHashData(&frame_number, sizeof frame_number, table);
    ASSERT_TRUE(click_item(name, ImHashStr("Stop", 0, row)));
    with_ctx(
        [&](UpdateContext& ctx) { EXPECT_EQ(pennon_timeline::clip_data(root_clip(ctx))->current_frame, kLabelled); });
}

}  // namespace
}  // namespace pennon_debug_ui::movieclip_panel_test
