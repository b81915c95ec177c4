// The movie clip tab over a timeline movie from our SWF writer (six frames,
// two scenes, labels on frames 2 and 4, two of them on 4): the current frame
// text, and the Play, Stop, Prev and Next buttons clicked in the window.
#include <gtest/gtest.h>

#include <fstream>

#include "core/debug_ui/movieclip_text.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/movie_clip.hpp"
#include "debug_ui_fixture.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui {
namespace {

class DebugMovieClipPanel : public testing::DebugUiTest {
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
        const auto path = folder.path / "timeline.swf";
        const auto bytes = movie.build();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    const pennon_timeline::ClipData& root_data() {
        const pennon_timeline::ClipData* data = nullptr;
        with_ctx([&](UpdateContext& ctx) { data = pennon_timeline::clip_data(root_clip(ctx)); });
        return *data;
    }

    testlib::TempFolder folder{"debug-ui"};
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

}  // namespace
}  // namespace pennon_debug_ui
